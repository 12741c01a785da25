#pragma once
// The codec manager: the installed MP3 decoder drivers, listed by wave format tag, and the
// conversion streams that turn MPEG Layer-3 bytes into 16-bit PCM chunk by chunk. The calls,
// the meaning of the records and the result codes follow the audio compression manager the
// track decoder was written against; the drivers behind them are libmpg123 and libavcodec.
// UI thread only: nothing here is shared with the audio thread.
#include <cstdint>
#include <functional>

namespace codec {

// Result codes (0 is success).
constexpr std::uint32_t MMSYSERR_NOERROR = 0;
constexpr std::uint32_t MMSYSERR_ERROR = 1;
constexpr std::uint32_t MMSYSERR_NOTENABLED = 3;
constexpr std::uint32_t MMSYSERR_INVALHANDLE = 5;
constexpr std::uint32_t MMSYSERR_NOMEM = 7;
constexpr std::uint32_t MMSYSERR_INVALFLAG = 10;
constexpr std::uint32_t MMSYSERR_INVALPARAM = 11;
constexpr std::uint32_t ACMERR_NOTPOSSIBLE = 512;
constexpr std::uint32_t ACMERR_UNPREPARED = 514;

// Wave format tags.
constexpr std::uint16_t WAVE_FORMAT_PCM = 0x0001;
constexpr std::uint16_t WAVE_FORMAT_MPEGLAYER3 = 0x0055;

// Support flags of a driver.
constexpr std::uint32_t ACMDRIVERDETAILS_SUPPORTF_CODEC = 0x1;

// Flags of the calls.
constexpr std::uint32_t ACM_FORMATTAGDETAILSF_INDEX = 0;
constexpr std::uint32_t ACM_STREAMSIZEF_SOURCE = 0;
constexpr std::uint32_t ACM_STREAMCONVERTF_BLOCKALIGN = 0x4;
constexpr std::uint32_t ACM_STREAMCONVERTF_START = 0x10;
// No more source follows: the stream hands out what its decoder still holds.
constexpr std::uint32_t ACM_STREAMCONVERTF_END = 0x20;

// MPEG Layer-3 fields.
constexpr std::uint16_t MPEGLAYER3_ID_MPEG = 1;
constexpr std::uint32_t MPEGLAYER3_FLAG_PADDING_OFF = 2;

// A driver as the enumeration names it: 1 for the first driver of the table, 0 for none.
using DriverId = std::uintptr_t;
struct OpenDriver;
using DriverHandle = OpenDriver*;
struct ConversionStream;
using StreamHandle = ConversionStream*;

// A sound format. A format with extra fields (extraSize > 0) is the first member of a larger
// record, as MPEGLAYER3WAVEFORMAT is.
struct WAVEFORMATEX {
    std::uint16_t wFormatTag = 0;
    std::uint16_t nChannels = 0;
    std::uint32_t nSamplesPerSec = 0;
    std::uint32_t nAvgBytesPerSec = 0;
    std::uint16_t nBlockAlign = 0;
    std::uint16_t wBitsPerSample = 0;
    std::uint16_t cbSize = 0;  // bytes of extra fields that follow
};

// The size of the MPEG Layer-3 fields that follow the WAVEFORMATEX part.
constexpr std::uint16_t MpegLayer3ExtraBytes = 12;

struct MPEGLAYER3WAVEFORMAT {
    WAVEFORMATEX wfx;
    std::uint16_t wID = 0;
    std::uint32_t fdwFlags = 0;
    std::uint16_t nBlockSize = 0;
    std::uint16_t nFramesPerBlock = 0;
    std::uint16_t nCodecDelay = 0;
};

struct ACMDRIVERDETAILSA {
    std::uint32_t cbStruct = 0;  // set by the caller: sizeof(ACMDRIVERDETAILSA)
    std::uint32_t fdwSupport = 0;
    std::uint32_t cFormatTags = 0;
    char szShortName[32] = {};
    char szLongName[128] = {};
    char szCopyright[80] = {};
    char szLicensing[128] = {};
    char szFeatures[512] = {};
};

struct ACMFORMATTAGDETAILSA {
    std::uint32_t cbStruct = 0;  // set by the caller: sizeof(ACMFORMATTAGDETAILSA)
    std::uint32_t dwFormatTagIndex = 0;
    std::uint32_t dwFormatTag = 0;
    std::uint32_t cbFormatSize = 0;
    std::uint32_t fdwSupport = 0;
    std::uint32_t cStandardFormats = 0;
    char szFormatTag[48] = {};
};

// One chunk's buffers; prepared once and reused for every chunk of a stream.
struct ACMSTREAMHEADER {
    std::uint32_t cbStruct = 0;  // set by the caller: sizeof(ACMSTREAMHEADER)
    std::uint32_t fdwStatus = 0;
    std::uint8_t* pbSrc = nullptr;
    std::uint32_t cbSrcLength = 0;
    std::uint32_t cbSrcLengthUsed = 0;
    std::uint8_t* pbDst = nullptr;
    std::uint32_t cbDstLength = 0;
    std::uint32_t cbDstLengthUsed = 0;
};
constexpr std::uint32_t ACMSTREAMHEADER_STATUSF_PREPARED = 0x20000;

// Called once per installed driver with its identifier, the caller's instance value and the
// driver's support flags; returning false stops the enumeration.
using DriverEnumCallback = bool (*)(DriverId driverId, std::uintptr_t instance,
                                    std::uint32_t supportFlags);

std::uint32_t acmDriverEnum(DriverEnumCallback callback, std::uintptr_t instance,
                            std::uint32_t flags);
std::uint32_t acmDriverDetailsA(DriverId driverId, ACMDRIVERDETAILSA* details, std::uint32_t flags);
std::uint32_t acmDriverOpen(DriverHandle* driver, DriverId driverId, std::uint32_t flags);
std::uint32_t acmDriverClose(DriverHandle driver, std::uint32_t flags);
// details->dwFormatTagIndex picks the tag (flags ACM_FORMATTAGDETAILSF_INDEX).
std::uint32_t acmFormatTagDetailsA(DriverHandle driver, ACMFORMATTAGDETAILSA* details,
                                   std::uint32_t flags);

// Opens a synchronous stream from source to destination on the driver, or with none on the
// first driver of the table that can decode the source. Filter, callback and instance must be
// null and flags 0. ACMERR_NOTPOSSIBLE when no driver can decode the source into the
// destination (16-bit PCM at the source's rate and channel count).
std::uint32_t acmStreamOpen(StreamHandle* stream, DriverHandle driver, const WAVEFORMATEX* source,
                            const WAVEFORMATEX* destination, const void* filter,
                            std::uintptr_t callback, std::uintptr_t instance, std::uint32_t flags);
// Destination bytes that hold the PCM of sourceBytes MPEG bytes in the usual case; more may
// come from one call, and what does not fit waits for the next.
std::uint32_t acmStreamSize(StreamHandle stream, std::uint32_t sourceBytes,
                            std::uint32_t* destinationBytes, std::uint32_t flags);
std::uint32_t acmStreamPrepareHeader(StreamHandle stream, ACMSTREAMHEADER* header,
                                     std::uint32_t flags);
// Takes the whole source chunk (the decoder keeps its own state between calls) and returns
// in cbDstLengthUsed a whole number of PCM frames, at most cbDstLength bytes. With
// ACM_STREAMCONVERTF_END it also flushes the decoder; call it until it returns no bytes.
std::uint32_t acmStreamConvert(StreamHandle stream, ACMSTREAMHEADER* header, std::uint32_t flags);
std::uint32_t acmStreamUnprepareHeader(StreamHandle stream, ACMSTREAMHEADER* header,
                                       std::uint32_t flags);
std::uint32_t acmStreamClose(StreamHandle stream, std::uint32_t flags);

// Tests: sees the name of every call above as it is made (empty to remove).
void SetCallListener(std::function<void(const char* call)> listener);

}  // namespace codec
