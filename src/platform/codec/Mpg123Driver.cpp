// The MP3 decoder driver on libmpg123, fed chunk by chunk (feed mode). libmpg123 skips ID3v2
// tags and junk between frames itself and leaves out the encoder delay and padding that a
// LAME/Xing info frame announces (gapless decoding).
#include <mpg123.h>

#include "platform/codec/CodecDriver.h"
#include "platform/codec/CodecManager.h"
#include "platform/codec/PcmFrames.h"

namespace codec {

namespace {

bool LibraryStarted() {
    // mpg123_init is needed once per process by older libraries and harmless on newer ones.
    static const bool started = mpg123_init() == MPG123_OK;
    return started;
}

class Mpg123Decoder final : public DriverDecoder {
  public:
    Mpg123Decoder(mpg123_handle* handle, PcmShape shape) : handle_(handle), shape_(shape) {}
    ~Mpg123Decoder() override { mpg123_delete(handle_); }

    void decode(const std::uint8_t* data, std::size_t size,
                std::vector<std::int16_t>& pcm) override {
        if (mpg123_feed(handle_, data, size) != MPG123_OK) return;
        drain(pcm);
    }

    void finish(std::vector<std::int16_t>& pcm) override { drain(pcm); }

  private:
    // Decodes every frame that the fed bytes complete.
    void drain(std::vector<std::int16_t>& pcm) {
        for (;;) {
            off_t frameNumber = 0;
            unsigned char* audio = nullptr;
            size_t bytes = 0;
            int result = mpg123_decode_frame(handle_, &frameNumber, &audio, &bytes);
            if (result == MPG123_NEW_FORMAT) {
                takeFormat();
                continue;
            }
            if (result != MPG123_OK) {
                // MPG123_NEED_MORE: the next frame is not complete yet. Any error leaves the
                // decoder to resynchronise on the bytes of the next call.
                return;
            }
            if (!matchingRate_ || audio == nullptr || channels_ == 0) continue;
            AppendPcmFrames(reinterpret_cast<const std::int16_t*>(audio), bytes / (2 * channels_),
                            channels_, shape_.channels, pcm);
        }
    }

    void takeFormat() {
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK) {
            matchingRate_ = false;
            return;
        }
        matchingRate_ = rate == static_cast<long>(shape_.sampleRate) &&
                        encoding == MPG123_ENC_SIGNED_16 && (channels == 1 || channels == 2);
        channels_ = static_cast<unsigned>(channels);
    }

    mpg123_handle* handle_;
    PcmShape shape_;
    unsigned channels_ = 0;
    bool matchingRate_ = false;
};

bool Enabled() {
    return LibraryStarted();
}

std::uint32_t OpenDecoder(const PcmShape& shape, std::unique_ptr<DriverDecoder>& decoder) {
    int error = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (handle == nullptr) return MMSYSERR_NOMEM;
    bool ok =
        mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0) == MPG123_OK &&
        // Junk between frames of any length is skipped, not taken as the end.
        mpg123_param(handle, MPG123_RESYNC_LIMIT, -1, 0.0) == MPG123_OK &&
        mpg123_format_none(handle) == MPG123_OK;
    // Every rate decodes at its own rate in 16 bits; frames at a rate other than the stream's
    // are dropped rather than resampled.
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    bool rateKnown = false;
    for (size_t i = 0; ok && i < rateCount; ++i) {
        ok = mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16) ==
             MPG123_OK;
        rateKnown = rateKnown || rates[i] == static_cast<long>(shape.sampleRate);
    }
    if (ok && !rateKnown) {
        mpg123_delete(handle);
        return ACMERR_NOTPOSSIBLE;
    }
    if (!ok || mpg123_open_feed(handle) != MPG123_OK) {
        mpg123_delete(handle);
        return MMSYSERR_ERROR;
    }
    decoder = std::make_unique<Mpg123Decoder>(handle, shape);
    return MMSYSERR_NOERROR;
}

}  // namespace

const CodecDriver Mpg123Driver = {
    "MPEG Layer-3 (mpg123)",
    "MPEG Layer-3 decoder on libmpg123",
    "libmpg123: copyright the mpg123 project",
    "LGPL 2.1",
    "Decodes MPEG-1, 2 and 2.5 Layer III to 16-bit PCM; gapless with LAME/Xing headers.",
    ACMDRIVERDETAILS_SUPPORTF_CODEC,
    Mp3DecoderFormatTags,
    &Enabled,
    &OpenDecoder,
};

}  // namespace codec
