#pragma once
// The contract between the codec manager and its drivers (internal to platform/codec and its
// tests). A driver is one static CodecDriver record in its own file, listed in the one
// ordered table of CodecDrivers.cpp; the manager does every check of handles, flags and
// formats before it calls a driver, so a driver only decodes.
//
// Thread: every call comes from the thread that owns the stream (the UI thread).
// Units: PCM is interleaved signed 16-bit samples in the stream's shape; bytes are MPEG
// audio bytes exactly as they lie in the file (tags and junk included).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/codec/CodecManager.h"

namespace codec {

// The PCM a stream delivers: 16-bit samples at the MPEG source's rate and channel count.
struct PcmShape {
    std::uint32_t sampleRate = 0;
    std::uint16_t channels = 0;  // 1 or 2
};

// One open decoder, owned by one conversion stream.
class DriverDecoder {
  public:
    virtual ~DriverDecoder() = default;
    // Takes all `size` bytes and appends to pcm every whole frame that can be decoded now.
    // Frames of a sample rate other than the shape's are dropped; frames of another channel
    // count are mixed or duplicated into the shape's. Encoder delay and padding announced by
    // a LAME/Xing header are left out.
    virtual void decode(const std::uint8_t* data, std::size_t size,
                        std::vector<std::int16_t>& pcm) = 0;
    // No more bytes come: appends whatever the decoder still holds. Called at most once.
    virtual void finish(std::vector<std::int16_t>& pcm) = 0;
};

// The format tags both MP3 decoders report, by index.
inline constexpr std::uint16_t Mp3DecoderFormatTags[] = {WAVE_FORMAT_PCM, WAVE_FORMAT_MPEGLAYER3};

struct CodecDriver {
    const char* shortName;
    const char* longName;
    const char* copyright;
    const char* licensing;
    const char* features;
    std::uint32_t supportFlags;                 // ACMDRIVERDETAILS_SUPPORTF_*
    std::span<const std::uint16_t> formatTags;  // by index, as acmFormatTagDetailsA reports
    // False when the library behind the driver cannot be started (the driver is listed but
    // cannot be opened: MMSYSERR_NOTENABLED).
    bool (*enabled)();
    // Opens a decoder for MPEG Layer-3 bytes into PCM of the shape. Returns MMSYSERR_NOERROR
    // with decoder set, ACMERR_NOTPOSSIBLE when the shape cannot be decoded, MMSYSERR_NOMEM
    // when the library cannot allocate.
    std::uint32_t (*openDecoder)(const PcmShape& shape, std::unique_ptr<DriverDecoder>& decoder);
};

// The installed drivers in enumeration order: driver id k + 1 is entry k.
std::span<const CodecDriver* const> DriverTable();

// Tests: puts another table in place of the installed one while it lives. Not nested.
class ScopedDriverTable {
  public:
    explicit ScopedDriverTable(std::span<const CodecDriver* const> table);
    ~ScopedDriverTable();
    ScopedDriverTable(const ScopedDriverTable&) = delete;
    ScopedDriverTable& operator=(const ScopedDriverTable&) = delete;
};

// The drivers of the installed table (one file each).
extern const CodecDriver Mpg123Driver;
extern const CodecDriver FfmpegDriver;

}  // namespace codec
