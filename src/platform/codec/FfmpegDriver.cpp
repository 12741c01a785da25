// The MP3 decoder driver on FFmpeg's libavcodec: its MPEG audio parser cuts the byte stream
// into frames (skipping junk between them), its floating-point Layer III decoder decodes
// them, and the samples are rounded to 16 bits here. libavcodec leaves tags and info frames
// to a demuxer, so this driver skips leading ID3v2 tags and the LAME/Xing info frame itself
// and cuts the encoder delay and padding that the info frame announces, as libmpg123 does.
// A free-format stream, which the parser cannot cut, is cut by FreeFormatSplitter.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include <array>
#include <limits>

#include "platform/codec/CodecDriver.h"
#include "platform/codec/CodecManager.h"
#include "platform/codec/FreeFormatSplitter.h"
#include "platform/codec/LeadingTagSkipper.h"
#include "platform/codec/PcmFrames.h"
#include "platform/codec/XingHeader.h"

namespace codec {

namespace {

// Bytes waited for before the stream's first frame is judged (the parser takes it from there).
constexpr std::size_t MaxHeldBytes = 256 * 1024;
// The bit-rate index of the longest frames (320 kbit/s in MPEG-1, 160 in MPEG-2).
constexpr std::uint8_t LongestBitRateIndex = 14;

// Where the Layer III frame that ends the packet data[0, size) starts: the first offset whose
// header's frame length reaches exactly to the end; 0 when none does (the packet is one frame,
// or its length is not in its header).
std::size_t FrameStart(const std::uint8_t* data, std::size_t size) {
    if (size >= 4 && Layer3FrameBytes(data) == size) return 0;
    for (std::size_t at = 1; at + 4 <= size; ++at) {
        if (data[at] == 0xFF && Layer3FrameBytes(data + at) == size - at) return at;
    }
    return 0;
}

class FfmpegDecoder final : public DriverDecoder {
  public:
    FfmpegDecoder(AVCodecContext* context, AVCodecParserContext* parser, AVPacket* packet,
                  AVFrame* frame, PcmShape shape)
        : context_(context), parser_(parser), packet_(packet), frame_(frame), shape_(shape) {}

    ~FfmpegDecoder() override {
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        av_parser_close(parser_);
        avcodec_free_context(&context_);
    }

    void decode(const std::uint8_t* data, std::size_t size,
                std::vector<std::int16_t>& pcm) override {
        bytes_.clear();
        tags_.take(data, size, bytes_);
        route(false, pcm);
    }

    void finish(std::vector<std::int16_t>& pcm) override {
        bytes_.clear();
        tags_.finish(bytes_);
        route(true, pcm);
        if (framing_ == Framing::FreeFormat) {
            free_.finish([this, &pcm](const std::uint8_t* frame, std::size_t size) {
                takeFrame(frame, size, pcm);
            });
            if (avcodec_send_packet(context_, nullptr) == 0) receive(pcm);
            return;
        }
        // An empty call hands out the frame the parser still holds.
        std::uint8_t* frameData = nullptr;
        int frameSize = 0;
        av_parser_parse2(parser_, context_, &frameData, &frameSize, nullptr, 0, AV_NOPTS_VALUE,
                         AV_NOPTS_VALUE, 0);
        // A frame cut short by the end of the file is dropped, as libmpg123 drops it.
        if (frameSize >= 4 &&
            static_cast<std::uint32_t>(frameSize) >= Layer3FrameBytes(frameData)) {
            takeFrame(frameData, static_cast<std::size_t>(frameSize), pcm);
        }
        if (avcodec_send_packet(context_, nullptr) == 0) receive(pcm);
    }

  private:
    // libavcodec's parser and decoder know no free format (the frame length is not in the
    // header); such a stream is cut into frames here instead, each handed to the decoder with
    // a header that names a bit rate long enough to hold it. Until the first frame tells which
    // kind of stream this is, the bytes wait in held_.
    enum class Framing { Undecided, Parser, FreeFormat };

    void route(bool atEnd, std::vector<std::int16_t>& pcm) {
        if (framing_ == Framing::Undecided) {
            held_.insert(held_.end(), bytes_.begin(), bytes_.end());
            using Verdict = FreeFormatSplitter::Verdict;
            std::size_t firstFrame = 0;
            const Verdict verdict =
                FreeFormatSplitter::FirstFrameKind(held_.data(), held_.size(), atEnd, &firstFrame);
            if (verdict == Verdict::NeedMore && held_.size() < MaxHeldBytes) return;
            framing_ = verdict == Verdict::FreeFormat ? Framing::FreeFormat : Framing::Parser;
            // The parser starts at the first frame that the next one confirms: a false sync in
            // junk before it (a header at another rate) would be taken as the first frame,
            // hiding the info frame and starting the track with a frame of noise.
            if (framing_ == Framing::Parser) held_.erase(held_.begin(), held_.begin() + firstFrame);
            bytes_.swap(held_);
            held_.clear();
            held_.shrink_to_fit();
        }
        if (framing_ == Framing::FreeFormat) {
            free_.take(bytes_.data(), bytes_.size(),
                       [this, &pcm](const std::uint8_t* frame, std::size_t size) {
                           takeFrame(frame, size, pcm);
                       });
        } else {
            parse(pcm);
        }
    }

    // Feeds bytes_ to the parser and decodes every frame it completes.
    void parse(std::vector<std::int16_t>& pcm) {
        const std::size_t size = bytes_.size();
        if (size == 0) return;
        // The parser may read up to the padding beyond the bytes it is given.
        bytes_.resize(size + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        const std::uint8_t* at = bytes_.data();
        std::size_t left = size;
        while (left > 0) {
            std::uint8_t* frameData = nullptr;
            int frameSize = 0;
            int used = av_parser_parse2(parser_, context_, &frameData, &frameSize, at,
                                        static_cast<int>(left), AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            if (used < 0) break;
            at += used;
            left -= static_cast<std::size_t>(used);
            if (frameSize > 0)
                takeFrame(frameData, static_cast<std::size_t>(frameSize), pcm);
            else if (used == 0)
                break;
        }
    }

    void takeFrame(const std::uint8_t* data, std::size_t size, std::vector<std::int16_t>& pcm) {
        // The parser's first packet runs from the last boundary it knew (the start of the
        // stream) to the end of the first frame: junk before that frame (bytes after a tag, a
        // RIFF header) would hide the frame's header from the decoder and from the info frame
        // check. The frame is the tail of the packet that a header's own length spans.
        // (Free-format frames come whole from the splitter, and their length is in no header.)
        const std::size_t start = framing_ == Framing::FreeFormat ? 0 : FrameStart(data, size);
        data += start;
        size -= start;
        if (!firstFrameSeen_) {
            firstFrameSeen_ = true;
            XingHeader info;
            if (ParseXingHeader(data, size, info)) {
                if (info.hasGapless) {
                    const std::uint64_t frameSamples = Layer3FrameSamples(data);
                    begin_ = std::uint64_t{info.encoderDelay} + DecoderDelaySamples;
                    end_ = std::uint64_t{info.frames} * frameSamples + DecoderDelaySamples;
                    end_ = end_ > info.padding ? end_ - info.padding : 0;
                }
                return;  // the info frame holds no audio
            }
        }
        if (av_new_packet(packet_, static_cast<int>(size)) != 0) return;
        std::copy(data, data + size, packet_->data);
        // The decoder takes a packet shorter than its header's length as the whole frame.
        if (framing_ == Framing::FreeFormat) packet_->data[2] |= LongestBitRateIndex << 4;
        int sent = avcodec_send_packet(context_, packet_);
        av_packet_unref(packet_);
        if (sent == 0) receive(pcm);
    }

    void receive(std::vector<std::int16_t>& pcm) {
        while (avcodec_receive_frame(context_, frame_) == 0) {
            append(pcm);
            av_frame_unref(frame_);
        }
    }

    // Appends the decoded frame's samples that lie inside [begin_, end_) of the track.
    void append(std::vector<std::int16_t>& pcm) {
        const auto format = static_cast<AVSampleFormat>(frame_->format);
        const int channels = frame_->ch_layout.nb_channels;
        if (frame_->sample_rate != static_cast<int>(shape_.sampleRate) || channels < 1 ||
            channels > 2 || frame_->nb_samples <= 0 ||
            (format != AV_SAMPLE_FMT_FLTP && format != AV_SAMPLE_FMT_FLT))
            return;
        const std::uint64_t first = position_;
        const std::uint64_t count = static_cast<std::uint64_t>(frame_->nb_samples);
        position_ += count;
        const std::uint64_t from = std::max(first, begin_);
        const std::uint64_t to = std::min(first + count, end_);
        if (from >= to) return;
        const std::size_t skip = static_cast<std::size_t>(from - first);
        const bool planar = format == AV_SAMPLE_FMT_FLTP;
        std::array<const float*, 2> planes{};
        if (planar) {
            for (int c = 0; c < channels; ++c)
                planes[c] = reinterpret_cast<const float*>(frame_->extended_data[c]) + skip;
        } else {
            planes[0] = reinterpret_cast<const float*>(frame_->extended_data[0]) + skip * channels;
        }
        AppendFloatFrames(planes.data(), planar, static_cast<std::size_t>(to - from),
                          static_cast<unsigned>(channels), shape_.channels, pcm);
    }

    AVCodecContext* context_;
    AVCodecParserContext* parser_;
    AVPacket* packet_;
    AVFrame* frame_;
    PcmShape shape_;
    LeadingTagSkipper tags_;
    std::vector<std::uint8_t> bytes_;
    Framing framing_ = Framing::Undecided;
    std::vector<std::uint8_t> held_;
    FreeFormatSplitter free_;
    bool firstFrameSeen_ = false;
    // Sample positions per channel, counted over the decoded audio frames.
    std::uint64_t position_ = 0;
    std::uint64_t begin_ = 0;
    std::uint64_t end_ = std::numeric_limits<std::uint64_t>::max();
};

const AVCodec* Mp3Codec() {
    static const AVCodec* codec = [] {
        av_log_set_level(AV_LOG_QUIET);  // broken frames are expected input, not news
        return avcodec_find_decoder(AV_CODEC_ID_MP3);
    }();
    return codec;
}

bool Enabled() {
    return Mp3Codec() != nullptr;
}

std::uint32_t OpenDecoder(const PcmShape& shape, std::unique_ptr<DriverDecoder>& decoder) {
    const AVCodec* codec = Mp3Codec();
    if (codec == nullptr) return MMSYSERR_NOTENABLED;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVCodecParserContext* parser = av_parser_init(codec->id);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::uint32_t result = MMSYSERR_NOERROR;
    if (context == nullptr || parser == nullptr || packet == nullptr || frame == nullptr) {
        result = MMSYSERR_NOMEM;
    } else if (avcodec_open2(context, codec, nullptr) != 0) {
        result = MMSYSERR_ERROR;
    }
    if (result != MMSYSERR_NOERROR) {
        av_frame_free(&frame);
        av_packet_free(&packet);
        if (parser != nullptr) av_parser_close(parser);
        avcodec_free_context(&context);
        return result;
    }
    decoder = std::make_unique<FfmpegDecoder>(context, parser, packet, frame, shape);
    return MMSYSERR_NOERROR;
}

}  // namespace

const CodecDriver FfmpegDriver = {
    "MPEG Layer-3 (FFmpeg)",
    "MPEG Layer-3 decoder on FFmpeg libavcodec",
    "libavcodec: copyright the FFmpeg developers",
    "LGPL 2.1 or later",
    "Decodes MPEG-1, 2 and 2.5 Layer III to 16-bit PCM; gapless with LAME/Xing headers.",
    ACMDRIVERDETAILS_SUPPORTF_CODEC,
    Mp3DecoderFormatTags,
    &Enabled,
    &OpenDecoder,
};

}  // namespace codec
