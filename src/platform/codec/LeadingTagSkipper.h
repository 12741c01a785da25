#pragma once
// Steps over the ID3v2 tags at the start of a byte stream that arrives in pieces, so that a
// frame parser never sees tag data (whose bytes may look like frame syncs). A tag is "ID3",
// two version bytes, a flags byte, a 28-bit synchsafe size, then size bytes (and a 10-byte
// footer when flag 0x10 is set). Tags may follow one another.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace codec {

class LeadingTagSkipper {
  public:
    // Appends to audio the bytes of data that belong to the stream after its leading tags.
    void take(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& audio);
    // The stream ended: appends any bytes held back while deciding whether a tag starts.
    void finish(std::vector<std::uint8_t>& audio);

  private:
    enum class State { Deciding, Skipping, Audio };
    State state_ = State::Deciding;
    std::uint8_t head_[10] = {};
    std::size_t headFill_ = 0;
    std::uint64_t skipLeft_ = 0;
};

}  // namespace codec
