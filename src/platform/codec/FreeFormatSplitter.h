#pragma once
// Cuts a free-format Layer III stream (bit-rate index 0: the frame length is not in the
// header) into its frames. The length is learnt once, as the distance from the first header
// to the next one of the same kind, confirmed by a third; every frame then has that length
// plus its padding byte. Junk between frames is skipped by searching for the next header of
// the same kind. Bytes arrive in pieces, as a conversion stream hands them over.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace codec {

class FreeFormatSplitter {
  public:
    using FrameSink = std::function<void(const std::uint8_t* frame, std::size_t size)>;

    // True when the 4 bytes start a free-format Layer III header.
    static bool IsFreeFormatHeader(const std::uint8_t* header);

    enum class Verdict { NeedMore, FixedLength, FreeFormat };
    // What the first Layer III frame of data[0, size) is, judged at the first header that a
    // second header of its kind (and, for free format, a third) confirms, so that a stray
    // header in leading junk decides nothing. NeedMore while that cannot be told yet; with
    // atEnd, FixedLength when it cannot be told at all. firstFrame, when given, is set to
    // where the confirmed first frame starts (0 when none was confirmed).
    static Verdict FirstFrameKind(const std::uint8_t* data, std::size_t size, bool atEnd,
                                  std::size_t* firstFrame = nullptr);

    // Takes size more bytes and hands every frame they complete to sink, in order.
    void take(const std::uint8_t* data, std::size_t size, const FrameSink& sink);
    // The stream ended: hands out the last frame if it is whole.
    void finish(const FrameSink& sink);

  private:
    void split(bool atEnd, const FrameSink& sink);
    bool sameKind(std::size_t at) const;
    // Learns the frame length from the header at start_; false while more bytes are needed
    // (or, atEnd, when no length can be learnt there).
    bool learnLength(bool atEnd);

    std::vector<std::uint8_t> bytes_;
    std::size_t start_ = 0;       // where the next frame is looked for in bytes_
    std::uint8_t kind_[4] = {};   // the first header: what later headers must match
    std::size_t frameBytes_ = 0;  // without the padding byte; 0 until learnt
};

}  // namespace codec
