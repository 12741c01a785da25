#include "decode/ConvertMp3ToPcm.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "decode/ScanMp3Header.h"
#include "platform/codec/CodecManager.h"
#include "platform/sys/CloseRequest.h"
#include "platform/sys/FileRemoval.h"
#include "platform/sys/NewFile.h"
#include "platform/sys/RegularFile.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"

namespace {

// The codec is handed the file in chunks of this many bytes.
constexpr std::uint32_t ConversionChunkBytes = 522;
constexpr std::size_t StreamBufferBytes = 256 * 1024;

void ShowError(const char* text) {
    ui::ShowMessageBox("ZurozodOVADI", text, ui::IconError);
}

// What a failed open of the driver or of the stream says, by its result code.
struct OpenFailure {
    std::uint32_t code;
    const char* driverText;
    const char* streamText;
};
constexpr OpenFailure OpenFailures[] = {
    {codec::MMSYSERR_NOTENABLED, "VA_RU3: The driver is not enabled.\n", "VA_RU3: Unknown error\n"},
    {codec::MMSYSERR_INVALHANDLE, "VA_RU3: The specified handle is invalid.\n",
     "VA_RU3: The specified handle is invalid.\n"},
    {codec::MMSYSERR_NOMEM, "VA_RU3: The system is unable to allocate resources.\n",
     "VA_RU3: The system is unable to allocate resources.\n"},
    {codec::MMSYSERR_INVALFLAG, "VA_RU3: At least one flag is invalid.\n",
     "VA_RU3: At least one flag is invalid.\n"},
    {codec::MMSYSERR_INVALPARAM, "VA_RU3: Invalid parameters passed to acmStreamOpen.\n",
     "VA_RU3: Invalid parameters passed to acmStreamOpen.\n"},
    {codec::ACMERR_NOTPOSSIBLE, "VA_RU3: Unknown error\n",
     "VA_RU3: Specified ACM filter not capable of decoding MP3.\n"},
};

const char* DriverOpenMessage(std::uint32_t code) {
    for (const OpenFailure& f : OpenFailures)
        if (f.code == code) return f.driverText;
    return "VA_RU3: Unknown error\n";
}

const char* StreamOpenMessage(std::uint32_t code) {
    for (const OpenFailure& f : OpenFailures)
        if (f.code == code) return f.streamText;
    return "VA_RU3: Unknown error\n";
}

// Everything one conversion acquires. release() lets go of what exists, in this order:
// the MP3 file, the PCM file, the prepared header, the destination and source buffers,
// the stream, the driver.
struct Conversion {
    codec::DriverHandle driver = nullptr;
    codec::StreamHandle stream = nullptr;
    codec::ACMSTREAMHEADER header;
    bool prepared = false;
    std::uint8_t* source = nullptr;
    std::uint8_t* destination = nullptr;
    std::FILE* mp3 = nullptr;
    std::FILE* pcm = nullptr;
    // Large stream buffers: the track goes through in a few hundred calls, not thousands.
    std::vector<char> mp3Buffer, pcmBuffer;
    bool writeFailed = false;  // the PCM file refused a write; the user has been told
    int writeError = 0;
    std::uint64_t decoded = 0;         // PCM bytes the codec yielded
    std::uint64_t written = 0;         // PCM bytes kept in the file
    std::uint64_t room = MaxPcmBytes;  // bytes the file may still take (whole frames)
    bool cut = false;

    ~Conversion() { release(); }

    void release() {
        if (mp3 != nullptr) std::fclose(mp3);
        mp3 = nullptr;
        if (pcm != nullptr) std::fclose(pcm);
        pcm = nullptr;
        if (prepared) codec::acmStreamUnprepareHeader(stream, &header, 0);
        prepared = false;
        delete[] destination;
        destination = nullptr;
        delete[] source;
        source = nullptr;
        if (stream != nullptr) codec::acmStreamClose(stream, 0);
        stream = nullptr;
        if (driver != nullptr) codec::acmDriverClose(driver, 0);
        driver = nullptr;
    }
};

// Averages the channels of each destination frame into one sample, in place: sample k never
// lies beyond frame k. Returns the byte count of the mono samples.
std::uint32_t MixToMono(std::uint8_t* pcm, std::uint32_t bytes, std::uint32_t channels) {
    const std::uint32_t n = bytes / channels;
    for (std::uint32_t k = 0; 2 * k < n; ++k) {
        std::int32_t sum = 0;
        for (std::uint32_t c = 0; c < channels; ++c) {
            std::int16_t sample;
            std::memcpy(&sample, pcm + 2 * (k * channels + c), 2);
            sum += sample;
        }
        const auto mono = static_cast<std::int16_t>(sum / static_cast<std::int32_t>(channels));
        std::memcpy(pcm + 2 * k, &mono, 2);
    }
    return n;
}

void WriteFailed(Conversion& c);

// Converts what the header holds and writes the PCM it yields, up to the room the file has
// left. Returns the bytes yielded.
std::uint32_t ConvertAndWrite(Conversion& c, const codec::WAVEFORMATEX& destination, bool mixToMono,
                              std::uint32_t flags) {
    c.header.cbDstLengthUsed = 0;
    codec::acmStreamConvert(c.stream, &c.header, flags);
    const std::uint32_t used = c.header.cbDstLengthUsed;
    std::uint32_t n = used;
    if (mixToMono && destination.nChannels > 1)
        n = MixToMono(c.destination, n, destination.nChannels);
    c.decoded += n;
    if (n > c.room) {
        // Past what the player can count: the track ends at the last whole frame that fits.
        n = c.room;
        c.cut = true;
    }
    c.room -= n;
    const std::size_t put = n > 0 ? std::fwrite(c.destination, 1, n, c.pcm) : 0;
    c.written += put;
    // A full disk refuses every chunk that follows: say so once, not once per 522 bytes.
    if (put < n) WriteFailed(c);
    return used;
}

void WriteFailed(Conversion& c) {
    if (c.writeFailed) return;
    c.writeFailed = true;
    c.writeError = errno;
    ShowError("VA_RU3: Can't write to output file\n");
}

// "H:MM:SS" of a PCM length.
std::string PlayingTime(std::uint64_t bytes, std::uint32_t frameBytes, std::uint32_t sampleRate) {
    const std::uint64_t seconds = bytes / frameBytes / sampleRate;
    char text[32];
    std::snprintf(text, sizeof text, "%llu:%02u:%02u",
                  static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60));
    return text;
}

// The header of the track's first frame: a Layer-3 MPEG-1 stream, or a box that says why not.
bool ReadTrackHeader(const std::string& mp3Path, Mp3FrameInfo& info) {
    if (!ScanMp3Header(mp3Path, info)) {
        ShowError("VA_RU3: Cannot open MP3 file.");
        return false;
    }
    if (info.version != 1) {
        ShowError("VA_RU3: File is not version 1.\n");
        return false;
    }
    if (info.layer != 3) {
        ShowError("VA_RU3: File is not layer 3.\n");
        return false;
    }
    return true;
}

// The MP3 the codec is handed: the header's rate and channels, in chunks of
// ConversionChunkBytes.
codec::MPEGLAYER3WAVEFORMAT SourceFormat(const Mp3FrameInfo& info) {
    codec::MPEGLAYER3WAVEFORMAT source;
    source.wfx.wFormatTag = codec::WAVE_FORMAT_MPEGLAYER3;
    source.wfx.nChannels = static_cast<std::uint16_t>(info.channels);
    source.wfx.nSamplesPerSec = info.sampleRate;
    source.wfx.nAvgBytesPerSec = 16384;
    source.wfx.nBlockAlign = 1;
    source.wfx.wBitsPerSample = 0;
    source.wfx.cbSize = codec::MpegLayer3ExtraBytes;
    source.wID = codec::MPEGLAYER3_ID_MPEG;
    source.fdwFlags = codec::MPEGLAYER3_FLAG_PADDING_OFF;
    source.nBlockSize = ConversionChunkBytes;
    source.nFramesPerBlock = 1;
    source.nCodecDelay = 1393;
    return source;
}

// The PCM the codec yields: 16-bit samples at the source's rate and channels.
codec::WAVEFORMATEX DestinationFormat(const codec::MPEGLAYER3WAVEFORMAT& source) {
    codec::WAVEFORMATEX destination;
    destination.wFormatTag = codec::WAVE_FORMAT_PCM;
    destination.nChannels = source.wfx.nChannels;
    destination.nSamplesPerSec = source.wfx.nSamplesPerSec;
    destination.nBlockAlign = static_cast<std::uint16_t>(destination.nChannels * 16 / 8);
    destination.nAvgBytesPerSec = destination.nBlockAlign * destination.nSamplesPerSec;
    destination.wBitsPerSample = 16;
    destination.cbSize = 0;
    return destination;
}

// Opens the driver (none: the codec manager's choice), the stream between the two formats, its
// two buffers and their prepared header. False, with a box that says why, on any failure.
bool OpenCodec(Conversion& c, CodecDriverId driverId, codec::MPEGLAYER3WAVEFORMAT& source,
               codec::WAVEFORMATEX& destination) {
    if (driverId != 0) {
        const std::uint32_t result = codec::acmDriverOpen(&c.driver, driverId, 0);
        if (result != codec::MMSYSERR_NOERROR) {
            c.driver = nullptr;
            ShowError(DriverOpenMessage(result));
            return false;
        }
    }
    const std::uint32_t opened =
        codec::acmStreamOpen(&c.stream, c.driver, &source.wfx, &destination, nullptr, 0, 0, 0);
    if (opened != codec::MMSYSERR_NOERROR) {
        c.stream = nullptr;
        ShowError(StreamOpenMessage(opened));
        return false;
    }

    std::uint32_t destinationBytes = 0;
    codec::acmStreamSize(c.stream, ConversionChunkBytes, &destinationBytes,
                         codec::ACM_STREAMSIZEF_SOURCE);
    c.source = new (std::nothrow) std::uint8_t[ConversionChunkBytes];
    c.destination = new (std::nothrow) std::uint8_t[destinationBytes > 0 ? destinationBytes : 1];
    if (c.source == nullptr || c.destination == nullptr) {
        ShowError("VA_RU3: The system is unable to allocate resources.\n");
        return false;
    }
    c.header = codec::ACMSTREAMHEADER{};
    c.header.cbStruct = sizeof(codec::ACMSTREAMHEADER);
    c.header.pbSrc = c.source;
    c.header.cbSrcLength = ConversionChunkBytes;
    c.header.pbDst = c.destination;
    c.header.cbDstLength = destinationBytes;
    codec::acmStreamPrepareHeader(c.stream, &c.header, 0);
    c.prepared = true;
    return true;
}

// Opens the MP3 for reading and creates the PCM file, each with a large buffer; fileSize is
// the MP3's length in bytes (0 when it cannot be told). False, with a box, on failure.
bool OpenFiles(Conversion& c, const std::string& mp3Path, const std::string& pcmPath,
               double& fileSize) {
    c.mp3 = sys::OpenRegularFile(mp3Path);
    if (c.mp3 == nullptr) {
        ShowError("VA_RU3: Can't open MP3 file!\n");
        return false;
    }
    c.mp3Buffer.resize(StreamBufferBytes);
    std::setvbuf(c.mp3, c.mp3Buffer.data(), _IOFBF, c.mp3Buffer.size());
    std::fseek(c.mp3, 0, SEEK_END);
    const long end = std::ftell(c.mp3);
    fileSize = end > 0 ? static_cast<double>(end) : 0.0;
    std::fseek(c.mp3, 0, SEEK_SET);

    c.pcm = sys::CreateNewFile(pcmPath);
    if (c.pcm == nullptr) {
        ShowError("VA_RU3: Can't open output file\n");
        return false;
    }
    c.pcmBuffer.resize(StreamBufferBytes);
    std::setvbuf(c.pcm, c.pcmBuffer.data(), _IOFBF, c.pcmBuffer.size());
    return true;
}

// Feeds every byte of the MP3 to the codec, the last short chunk included, so that the PCM
// holds the whole track and the progress reaches 1; then drains what the decoder still holds.
// False when the program closes meanwhile.
bool ConvertWholeFile(Conversion& c, const codec::WAVEFORMATEX& destination, bool mixToMono,
                      double fileSize, ConversionProgressCallback progress, void* progressContext) {
    double readTotal = 0.0;
    for (;;) {
        if (sys::CloseRequested()) return false;  // the program is closing: no box, no track
        const std::size_t got = std::fread(c.source, 1, ConversionChunkBytes, c.mp3);
        if (got == 0) break;
        readTotal += static_cast<double>(got);
        if (progress != nullptr) {
            const float fraction = fileSize > 0.0 ? static_cast<float>(readTotal / fileSize) : 1.0f;
            progress(fraction, progressContext);
        }
        c.header.cbSrcLength = static_cast<std::uint32_t>(got);
        ConvertAndWrite(c, destination, mixToMono, codec::ACM_STREAMCONVERTF_BLOCKALIGN);
        if (got < ConversionChunkBytes || c.cut) break;
    }
    // Then what the decoder still holds, as long as it hands out any.
    c.header.cbSrcLength = 0;
    while (!c.cut && ConvertAndWrite(c, destination, mixToMono,
                                     codec::ACM_STREAMCONVERTF_BLOCKALIGN |
                                         codec::ACM_STREAMCONVERTF_END) > 0) {
    }
    // What the stream buffer still holds reaches the disk here, or fails to.
    if (std::fflush(c.pcm) != 0) WriteFailed(c);
    return true;
}

}  // namespace

bool ConvertMp3ToPcm(const std::string& mp3Path, const std::string& pcmPath, CodecDriverId driverId,
                     Mp3FrameInfo& info, bool mixToMono, ConversionProgressCallback progress,
                     void* progressContext, ConversionReport* report) {
    if (!ReadTrackHeader(mp3Path, info)) return false;

    Conversion c;
    codec::MPEGLAYER3WAVEFORMAT source = SourceFormat(info);
    codec::WAVEFORMATEX destination = DestinationFormat(source);
    if (!OpenCodec(c, driverId, source, destination)) return false;
    double fileSize = 0.0;
    if (!OpenFiles(c, mp3Path, pcmPath, fileSize)) return false;
    const std::uint32_t keptFrameBytes =
        mixToMono && destination.nChannels > 1 ? 2u : destination.nBlockAlign;
    c.room = MaxPcmBytes / keptFrameBytes * keptFrameBytes;

    if (!ConvertWholeFile(c, destination, mixToMono, fileSize, progress, progressContext))
        return false;
    const bool noSound = c.decoded == 0;

    c.release();
    if (noSound) {
        // Not one frame decoded at the header's rate (there are none, or a false header in
        // junk before the track names another rate): an empty record would play nothing.
        sys::RemoveFile(pcmPath);
        ShowError("VA_RU3: No sound could be decoded from this file.\n");
        return false;
    }
    if (c.cut) {
        const std::string text = "VA_RU3: The track is too long to play whole; it was cut at " +
                                 PlayingTime(c.written, keptFrameBytes, info.sampleRate) + ".\n";
        ShowError(text.c_str());
    }
    if (report != nullptr) {
        report->pcmBytes = c.written;
        report->cut = c.cut;
        report->writeFailed = c.writeFailed;
        report->writeError = c.writeError;
    }
    if (mixToMono && destination.nChannels > 1) info.channels = 1;
    return true;
}
