/*
 * Implements a small ACM-style decoding API on top of the ordered driver table. Callers enumerate
 * and describe drivers, open a driver handle, and query its format tags. They then open a
 * conversion stream from MPEG Layer-3 to 16-bit PCM of the same rate and channel count, size the
 * output buffers, prepare headers, convert chunk by chunk, and close. Handles are heap pointers
 * recorded in live sets, and each call that takes one looks it up there before using it. Decoded
 * PCM is buffered per stream and handed out in whole frames as the destination's room allows. Each
 * acm call first reports its name to an optional listener.
 */
#include "platform/codec/CodecManager.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <set>
#include <vector>

#include "platform/codec/CodecDriver.h"

namespace codec {

// What a driver handle points to: the table entry chosen when it was opened.
struct OpenDriver {
    const CodecDriver* driver = nullptr;
};

// Per-stream state. The decoder appends into pending, and acmStreamConvert hands samples out from
// pendingStart onwards.
struct ConversionStream {
    std::unique_ptr<DriverDecoder> decoder;
    PcmShape shape;
    // Bytes per PCM frame, channels × 2: 4 for stereo, 2 for mono.
    std::uint32_t frameBytes = 0;
    // Decoded samples not yet handed out: [pendingStart, pending.size()).
    std::vector<std::int16_t> pending;
    std::size_t pendingStart = 0;
    // Set once END is seen, so finish() runs at most once and later source bytes are not decoded.
    bool finished = false;
};

namespace {

// A function-local static that SetCallListener replaces. When it is empty, Trace does nothing.
std::function<void(const char*)>& CallListener() {
    static std::function<void(const char*)> listener;
    return listener;
}

// Called first in each acm call, before any check, so rejected calls are reported too.
void Trace(const char* call) {
    if (CallListener()) CallListener()(call);
}

// Live handles, so that a stale or made-up handle is refused instead of followed.
std::set<const OpenDriver*>& LiveDrivers() {
    static std::set<const OpenDriver*> live;
    return live;
}
std::set<const ConversionStream*>& LiveStreams() {
    static std::set<const ConversionStream*> live;
    return live;
}

// Ids are 1-based: with a two-entry table, ids 1 and 2 name entries 0 and 1, while 0 or 3 gives
// nullptr.
const CodecDriver* DriverById(DriverId driverId) {
    auto table = DriverTable();
    if (driverId == 0 || driverId > table.size()) return nullptr;
    return table[driverId - 1];
}

// Copies at most capacity − 1 characters and terminates the copy, so a long driver text is cut
// short. A nullptr text copies as empty.
void CopyText(char* to, std::size_t capacity, const char* from) {
    if (from == nullptr) from = "";
    std::size_t n = std::min(std::strlen(from), capacity - 1);
    std::memcpy(to, from, n);
    to[n] = '\0';
}

// The nine Layer III rates. The 18 standard formats reported below are these rates in mono and in
// stereo.
bool IsMpegRate(std::uint32_t rate) {
    switch (rate) {
        case 8000:
        case 11025:
        case 12000:
        case 16000:
        case 22050:
        case 24000:
        case 32000:
        case 44100:
        case 48000:
            return true;
        default:
            return false;
    }
}

// The PCM shape a source/destination pair asks for, or nothing when the pair is not an MPEG
// Layer-3 to 16-bit PCM conversion at one rate and channel count.
bool ShapeOf(const WAVEFORMATEX& source, const WAVEFORMATEX& destination, PcmShape& shape) {
    // cbSize must cover the Layer-3 extra fields before the structure is read as
    // MPEGLAYER3WAVEFORMAT below.
    if (source.wFormatTag != WAVE_FORMAT_MPEGLAYER3 || source.cbSize < MpegLayer3ExtraBytes)
        return false;
    const auto& layer3 = reinterpret_cast<const MPEGLAYER3WAVEFORMAT&>(source);
    if (layer3.wID != MPEGLAYER3_ID_MPEG) return false;
    if (source.nChannels < 1 || source.nChannels > 2 || !IsMpegRate(source.nSamplesPerSec))
        return false;
    // There is no resampling or channel change: the destination must repeat the source's rate and
    // channels, with blocks of channels × 2 bytes, e.g. 4 for 44100 Hz stereo.
    if (destination.wFormatTag != WAVE_FORMAT_PCM || destination.wBitsPerSample != 16 ||
        destination.nChannels != source.nChannels ||
        destination.nSamplesPerSec != source.nSamplesPerSec ||
        destination.nBlockAlign != destination.nChannels * 2)
        return false;
    shape.sampleRate = source.nSamplesPerSec;
    shape.channels = source.nChannels;
    return true;
}

bool DriverHasTag(const CodecDriver& driver, std::uint16_t tag) {
    return std::find(driver.formatTags.begin(), driver.formatTags.end(), tag) !=
           driver.formatTags.end();
}

std::uint32_t OpenDecoderOn(const CodecDriver& driver, const PcmShape& shape,
                            std::unique_ptr<DriverDecoder>& decoder) {
    // A driver without the Layer-3 tag cannot decode at all. A driver whose library cannot start
    // reports MMSYSERR_NOTENABLED instead.
    if (!DriverHasTag(driver, WAVE_FORMAT_MPEGLAYER3)) return ACMERR_NOTPOSSIBLE;
    if (!driver.enabled()) return MMSYSERR_NOTENABLED;
    // A bad_alloc thrown while a decoder opens becomes MMSYSERR_NOMEM rather than unwinding
    // through the C-style API.
    try {
        return driver.openDecoder(shape, decoder);
    } catch (const std::bad_alloc&) {
        return MMSYSERR_NOMEM;
    }
}

}  // namespace

void SetCallListener(std::function<void(const char*)> listener) {
    CallListener() = std::move(listener);
}

std::uint32_t acmDriverEnum(DriverEnumCallback callback, std::uintptr_t instance,
                            std::uint32_t flags) {
    Trace("acmDriverEnum");
    if (callback == nullptr) return MMSYSERR_INVALPARAM;
    if (flags != 0) return MMSYSERR_INVALFLAG;
    auto table = DriverTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        // The callback returns false to stop early. The ids passed are table index + 1, matching
        // DriverById.
        if (!callback(static_cast<DriverId>(i + 1), instance, table[i]->supportFlags)) break;
    }
    return MMSYSERR_NOERROR;
}

std::uint32_t acmDriverDetailsA(DriverId driverId, ACMDRIVERDETAILSA* details,
                                std::uint32_t flags) {
    Trace("acmDriverDetailsA");
    // cbStruct is checked because the text fields are written at this structure's full size.
    if (details == nullptr || details->cbStruct < sizeof(ACMDRIVERDETAILSA))
        return MMSYSERR_INVALPARAM;
    if (flags != 0) return MMSYSERR_INVALFLAG;
    const CodecDriver* driver = DriverById(driverId);
    if (driver == nullptr) return MMSYSERR_INVALHANDLE;
    details->fdwSupport = driver->supportFlags;
    details->cFormatTags = static_cast<std::uint32_t>(driver->formatTags.size());
    CopyText(details->szShortName, sizeof details->szShortName, driver->shortName);
    CopyText(details->szLongName, sizeof details->szLongName, driver->longName);
    CopyText(details->szCopyright, sizeof details->szCopyright, driver->copyright);
    CopyText(details->szLicensing, sizeof details->szLicensing, driver->licensing);
    CopyText(details->szFeatures, sizeof details->szFeatures, driver->features);
    return MMSYSERR_NOERROR;
}

std::uint32_t acmDriverOpen(DriverHandle* driver, DriverId driverId, std::uint32_t flags) {
    Trace("acmDriverOpen");
    if (driver == nullptr) return MMSYSERR_INVALPARAM;
    *driver = nullptr;
    if (flags != 0) return MMSYSERR_INVALFLAG;
    const CodecDriver* entry = DriverById(driverId);
    if (entry == nullptr) return MMSYSERR_INVALHANDLE;
    if (!entry->enabled()) return MMSYSERR_NOTENABLED;
    // nothrow new turns an allocation failure into MMSYSERR_NOMEM. The handle is accepted by later
    // calls only once it is in LiveDrivers.
    auto* open = new (std::nothrow) OpenDriver{entry};
    if (open == nullptr) return MMSYSERR_NOMEM;
    LiveDrivers().insert(open);
    *driver = open;
    return MMSYSERR_NOERROR;
}

std::uint32_t acmDriverClose(DriverHandle driver, std::uint32_t flags) {
    Trace("acmDriverClose");
    if (flags != 0) return MMSYSERR_INVALFLAG;
    // erase returns 0 for a handle that is not open, so closing twice gives MMSYSERR_INVALHANDLE
    // rather than a second delete.
    if (LiveDrivers().erase(driver) == 0) return MMSYSERR_INVALHANDLE;
    delete driver;
    return MMSYSERR_NOERROR;
}

std::uint32_t acmFormatTagDetailsA(DriverHandle driver, ACMFORMATTAGDETAILSA* details,
                                   std::uint32_t flags) {
    Trace("acmFormatTagDetailsA");
    if (details == nullptr || details->cbStruct < sizeof(ACMFORMATTAGDETAILSA))
        return MMSYSERR_INVALPARAM;
    // Only lookup by index is served.
    if (flags != ACM_FORMATTAGDETAILSF_INDEX) return MMSYSERR_INVALFLAG;
    if (LiveDrivers().count(driver) == 0) return MMSYSERR_INVALHANDLE;
    const CodecDriver& entry = *driver->driver;
    if (details->dwFormatTagIndex >= entry.formatTags.size()) return MMSYSERR_INVALPARAM;
    std::uint16_t tag = entry.formatTags[details->dwFormatTagIndex];
    details->dwFormatTag = tag;
    details->fdwSupport = entry.supportFlags;
    // The name and size depend on the tag, not on the driver. An unknown tag reports no standard
    // formats and an empty name.
    if (tag == WAVE_FORMAT_MPEGLAYER3) {
        details->cbFormatSize = sizeof(MPEGLAYER3WAVEFORMAT);
        details->cStandardFormats = 18;  // 9 MPEG rates, mono and stereo
        CopyText(details->szFormatTag, sizeof details->szFormatTag, "MPEG Layer-3");
    } else if (tag == WAVE_FORMAT_PCM) {
        details->cbFormatSize = sizeof(WAVEFORMATEX);
        details->cStandardFormats = 18;
        CopyText(details->szFormatTag, sizeof details->szFormatTag, "PCM");
    } else {
        details->cbFormatSize = sizeof(WAVEFORMATEX);
        details->cStandardFormats = 0;
        details->szFormatTag[0] = '\0';
    }
    return MMSYSERR_NOERROR;
}

std::uint32_t acmStreamOpen(StreamHandle* stream, DriverHandle driver, const WAVEFORMATEX* source,
                            const WAVEFORMATEX* destination, const void* filter,
                            std::uintptr_t callback, std::uintptr_t instance, std::uint32_t flags) {
    Trace("acmStreamOpen");
    // Only synchronous conversion is served: no filter, no callback and no instance.
    if (stream == nullptr || source == nullptr || destination == nullptr || filter != nullptr ||
        callback != 0 || instance != 0)
        return MMSYSERR_INVALPARAM;
    *stream = nullptr;
    if (flags != 0) return MMSYSERR_INVALFLAG;
    // A null driver lets the table choose. A non-null one must be live.
    if (driver != nullptr && LiveDrivers().count(driver) == 0) return MMSYSERR_INVALHANDLE;

    PcmShape shape;
    if (!ShapeOf(*source, *destination, shape)) return ACMERR_NOTPOSSIBLE;

    std::unique_ptr<DriverDecoder> decoder;
    std::uint32_t result = ACMERR_NOTPOSSIBLE;
    if (driver != nullptr) {
        result = OpenDecoderOn(*driver->driver, shape, decoder);
    } else {
        // The platform's choice: the first driver of the table that takes the format.
        for (const CodecDriver* entry : DriverTable()) {
            // Only entries flagged as codecs are tried. result keeps the last failure, or stays
            // ACMERR_NOTPOSSIBLE when no entry is tried.
            if ((entry->supportFlags & ACMDRIVERDETAILS_SUPPORTF_CODEC) == 0) continue;
            result = OpenDecoderOn(*entry, shape, decoder);
            if (result == MMSYSERR_NOERROR) break;
        }
    }
    if (result != MMSYSERR_NOERROR) return result;
    // A driver that reports success without a decoder is treated as unable to decode.
    if (decoder == nullptr) return ACMERR_NOTPOSSIBLE;

    auto* open = new (std::nothrow) ConversionStream;
    if (open == nullptr) return MMSYSERR_NOMEM;
    open->decoder = std::move(decoder);
    open->shape = shape;
    open->frameBytes = shape.channels * 2u;
    LiveStreams().insert(open);
    *stream = open;
    return MMSYSERR_NOERROR;
}

std::uint32_t acmStreamSize(StreamHandle stream, std::uint32_t sourceBytes,
                            std::uint32_t* destinationBytes, std::uint32_t flags) {
    Trace("acmStreamSize");
    if (destinationBytes == nullptr) return MMSYSERR_INVALPARAM;
    if (flags != ACM_STREAMSIZEF_SOURCE) return MMSYSERR_INVALFLAG;
    if (LiveStreams().count(stream) == 0) return MMSYSERR_INVALHANDLE;
    // The smallest Layer III frame there can be (a header and mono side information, as free
    // format allows), plus two frames for what the bit reservoir and a frame split between
    // chunks carry over. So one chunk's PCM always fits, and nothing piles up in the stream.
    const bool mpeg1 = stream->shape.sampleRate >= 32000;
    // The MPEG-1 rates (32000 Hz and up) have 1152 samples per frame; the lower rates have 576.
    const std::uint32_t frameSamples = mpeg1 ? 1152 : 576;
    const std::uint32_t smallestFrame = mpeg1 ? 4 + 17 : 4 + 9;
    // For 4096 source bytes at 44100 Hz stereo: 4096 / 21 + 2 = 197 frames, and 197 × 1152 × 4 =
    // 907776 bytes. The min below caps the result at 1 GiB so it fits in 32 bits.
    const std::uint64_t frames = sourceBytes / smallestFrame + 2;
    const std::uint64_t bytes = frames * frameSamples * stream->frameBytes;
    *destinationBytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, 1u << 30));
    return MMSYSERR_NOERROR;
}

std::uint32_t acmStreamPrepareHeader(StreamHandle stream, ACMSTREAMHEADER* header,
                                     std::uint32_t flags) {
    Trace("acmStreamPrepareHeader");
    if (header == nullptr || header->cbStruct < sizeof(ACMSTREAMHEADER)) return MMSYSERR_INVALPARAM;
    if (flags != 0) return MMSYSERR_INVALFLAG;
    if (LiveStreams().count(stream) == 0) return MMSYSERR_INVALHANDLE;
    // Preparing only sets the mark, and no buffer is registered. Convert and unprepare both
    // require the mark.
    header->fdwStatus |= ACMSTREAMHEADER_STATUSF_PREPARED;
    return MMSYSERR_NOERROR;
}

std::uint32_t acmStreamConvert(StreamHandle stream, ACMSTREAMHEADER* header, std::uint32_t flags) {
    Trace("acmStreamConvert");
    if (header == nullptr || header->cbStruct < sizeof(ACMSTREAMHEADER)) return MMSYSERR_INVALPARAM;
    const std::uint32_t known =
        ACM_STREAMCONVERTF_BLOCKALIGN | ACM_STREAMCONVERTF_START | ACM_STREAMCONVERTF_END;
    // BLOCKALIGN and START are accepted, but only END changes what happens.
    if ((flags & ~known) != 0) return MMSYSERR_INVALFLAG;
    if (LiveStreams().count(stream) == 0) return MMSYSERR_INVALHANDLE;
    if ((header->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED) == 0) return ACMERR_UNPREPARED;
    if ((header->cbSrcLength > 0 && header->pbSrc == nullptr) ||
        (header->cbDstLength > 0 && header->pbDst == nullptr))
        return MMSYSERR_INVALPARAM;

    ConversionStream& s = *stream;
    // Zeroed first so that an allocation failure below reports nothing used.
    header->cbSrcLengthUsed = 0;
    header->cbDstLengthUsed = 0;
    try {
        if (header->cbSrcLength > 0 && !s.finished) {
            s.decoder->decode(header->pbSrc, header->cbSrcLength, s.pending);
        }
        // Every source byte counts as used, even after END when the bytes are not decoded, because
        // the decoder takes all it is given.
        header->cbSrcLengthUsed = header->cbSrcLength;
        // END drains whatever the decoder still holds into pending, once.
        if ((flags & ACM_STREAMCONVERTF_END) != 0 && !s.finished) {
            s.finished = true;
            s.decoder->finish(s.pending);
        }
    } catch (const std::bad_alloc&) {
        return MMSYSERR_NOMEM;
    }

    // Whole frames only, never more than the destination holds; the rest waits.
    const std::size_t frameSamples = s.shape.channels;
    // E.g. 1500 stereo frames pending and a cbDstLength of 4099: room is 1024 frames, so 2048
    // samples (4096 bytes) are copied and 476 frames wait for the next call.
    std::size_t available = (s.pending.size() - s.pendingStart) / frameSamples;
    std::size_t room = header->cbDstLength / s.frameBytes;
    std::size_t frames = std::min(available, room);
    std::size_t samples = frames * frameSamples;
    if (samples > 0) {
        std::memcpy(header->pbDst, s.pending.data() + s.pendingStart, samples * 2);
        s.pendingStart += samples;
    }
    header->cbDstLengthUsed = static_cast<std::uint32_t>(samples * 2);
    // Once everything is handed out, pending is emptied and restarts at index 0.
    if (s.pendingStart == s.pending.size()) {
        s.pending.clear();
        s.pendingStart = 0;
    } else if (s.pendingStart > (1u << 16) && s.pendingStart * 2 > s.pending.size()) {
        s.pending.erase(s.pending.begin(), s.pending.begin() + s.pendingStart);
        s.pendingStart = 0;
    }
    return MMSYSERR_NOERROR;
}

std::uint32_t acmStreamUnprepareHeader(StreamHandle stream, ACMSTREAMHEADER* header,
                                       std::uint32_t flags) {
    Trace("acmStreamUnprepareHeader");
    if (header == nullptr) return MMSYSERR_INVALPARAM;
    if (flags != 0) return MMSYSERR_INVALFLAG;
    if (LiveStreams().count(stream) == 0) return MMSYSERR_INVALHANDLE;
    // Unpreparing a header that is not prepared fails, as convert does.
    if ((header->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED) == 0) return ACMERR_UNPREPARED;
    header->fdwStatus &= ~ACMSTREAMHEADER_STATUSF_PREPARED;
    return MMSYSERR_NOERROR;
}

std::uint32_t acmStreamClose(StreamHandle stream, std::uint32_t flags) {
    Trace("acmStreamClose");
    if (flags != 0) return MMSYSERR_INVALFLAG;
    // Deleting the stream also frees its decoder and any PCM still pending.
    if (LiveStreams().erase(stream) == 0) return MMSYSERR_INVALHANDLE;
    delete stream;
    return MMSYSERR_NOERROR;
}

}  // namespace codec
