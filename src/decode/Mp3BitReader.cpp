/*
 * Reads an MP3 file through one block buffer of up to 256 KiB, handing its bytes to readBit and
 * skipToByte while fetchByte watches for "ID3" and steps over each tag it completes. The file
 * position stands just past the block in buffer_, and bufferStart_ + bufferUsed_ is the file
 * offset of the next byte; fill, skipBytes, restartAt and peek all keep both true. bitCount_ grows
 * with every byte handed out or stepped over, so a caller can turn it back into a file offset.
 * open resets all of this scan state.
 */
#include "decode/Mp3BitReader.h"

#include <algorithm>
#include <cstring>

#include "platform/sys/RegularFile.h"

namespace {
// The size of each fill, and so the most that one memchr in skipToByte searches.
constexpr std::size_t ReadBlockBytes = 256 * 1024;
}

bool Mp3BitReader::open(const std::string& path) {
    close();
    file_ = sys::OpenRegularFile(path);
    if (file_ == nullptr) return false;
    std::setvbuf(file_, nullptr, _IONBF, 0);  // the reader keeps its own block
    fileSize_ = 0;
    if (std::fseek(file_, 0, SEEK_END) == 0) {
        const long end = std::ftell(file_);
        // When ftell fails, fileSize_ stays 0, so skipBytes, restartAt and peek refuse any offset
        // past 0.
        fileSize_ = end > 0 ? static_cast<std::uint64_t>(end) : 0;
    }
    std::fseek(file_, 0, SEEK_SET);
    buffer_.clear();
    bufferStart_ = 0;
    bufferUsed_ = 0;
    currentByte_ = 0;
    // Bit index 7 with no byte waiting makes the first readBit fetch a byte.
    bitIndex_ = 7;
    byteWaiting_ = false;
    bitCount_ = 0;
    id3Match_ = 0;
    return true;
}

bool Mp3BitReader::close() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    buffer_.clear();
    buffer_.shrink_to_fit();
    return true;
}

bool Mp3BitReader::fill() {
    // bufferStart_ moves on by the old block's size before the read, so it stays the file offset
    // of buffer_[0]. For example, after a full first block it becomes 262144. At the end of the
    // file the block is left empty and false is returned.
    bufferStart_ += buffer_.size();
    buffer_.resize(ReadBlockBytes);
    const std::size_t got = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    buffer_.resize(got);
    bufferUsed_ = 0;
    return got > 0;
}

bool Mp3BitReader::readByte(std::uint8_t& byte) {
    if (bufferUsed_ == buffer_.size() && !fill()) return false;
    byte = buffer_[bufferUsed_++];
    return true;
}

bool Mp3BitReader::skipBytes(std::uint32_t size) {
    const std::uint64_t here = bufferStart_ + bufferUsed_;
    // Fewer than size bytes left means the tag runs past the end of the file. Testing fileSize_ <
    // here first keeps the subtraction from wrapping.
    if (fileSize_ < here || fileSize_ - here < size) return false;
    if (size <= buffer_.size() - bufferUsed_) {
        bufferUsed_ += size;
        return true;
    }
    const std::uint64_t target = here + size;
    // After the seek the block is emptied, so the next readByte fills from target.
    if (std::fseek(file_, static_cast<long>(target), SEEK_SET) != 0) return false;
    buffer_.clear();
    bufferStart_ = target;
    bufferUsed_ = 0;
    return true;
}

bool Mp3BitReader::fetchByte() {
    if (!readByte(currentByte_)) return false;
    for (;;) {
        // id3Match_ counts the bytes of "ID3" matched so far. 'I' and 'D' are still handed out as
        // ordinary bytes; only a completing '3' starts the skip.
        if (id3Match_ == 0 && currentByte_ == 'I') {
            id3Match_ = 1;
            return true;
        }
        if (id3Match_ == 1 && currentByte_ == 'D') {
            id3Match_ = 2;
            return true;
        }
        if (id3Match_ != 2 || currentByte_ != '3') {
            id3Match_ = 0;
            return true;
        }
        // "ID3": skip the two version bytes and the flags byte, read the synchsafe size and
        // step over the tag. A tag that reaches past the end of the file ends the stream here,
        // without seeking or reading beyond it.
        id3Match_ = 0;
        // Seven bytes: two version bytes, one flags byte and four size bytes of 7 bits each. For
        // example, size bytes 00 00 02 01 give 2*128 + 1 = 257.
        std::uint8_t head[7];
        for (std::uint8_t& b : head) {
            if (!readByte(b)) return false;
        }
        const std::uint32_t size = (std::uint32_t{head[3] & 0x7Fu} << 21) |
                                   (std::uint32_t{head[4] & 0x7Fu} << 14) |
                                   (std::uint32_t{head[5] & 0x7Fu} << 7) | (head[6] & 0x7Fu);
        if (!skipBytes(size)) return false;
        bitCount_ += 8 * std::uint64_t{size} + 64;  // '3', the 3 skipped bytes and the 4 size bytes
        // The byte after the tag goes round the loop again, so a tag that follows straight on is
        // matched in the same way.
        if (!readByte(currentByte_)) return false;
    }
}

bool Mp3BitReader::skipToByte(std::uint8_t value) {
    if (file_ == nullptr || bitIndex_ != 7) return false;
    // A byte already found by an earlier call is either the one sought or is now counted as
    // stepped over.
    if (byteWaiting_) {
        if (currentByte_ == value) return true;
        byteWaiting_ = false;
        bitCount_ += 8;
    }
    for (;;) {
        // Outside a tag marker, only the byte sought and an 'I' (which may start a marker)
        // need a look; every other byte passes in one search of the block.
        if (id3Match_ == 0 && bufferUsed_ < buffer_.size()) {
            const std::uint8_t* from = buffer_.data() + bufferUsed_;
            const std::size_t left = buffer_.size() - bufferUsed_;
            const void* hit = std::memchr(from, value, left);
            const std::size_t toValue =
                hit ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - from) : left;
            const void* mark = std::memchr(from, 'I', toValue);
            const std::size_t skip =
                mark ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(mark) - from)
                     : toValue;
            // Example: with bytes 00 11 49 22 FF left and value FF, the hit is at 4 and the 'I' at
            // 2, so 2 bytes are skipped and fetchByte sees the 'I'.
            bufferUsed_ += skip;
            bitCount_ += 8 * static_cast<std::uint64_t>(skip);
        }
        if (!fetchByte()) return false;
        if (currentByte_ == value) {
            byteWaiting_ = true;
            return true;
        }
        // Only bytes passed over are counted here; the bits of the matched byte are counted by
        // readBit as it hands them out.
        bitCount_ += 8;
    }
}

int Mp3BitReader::readBit() {
    if (file_ == nullptr) return -1;
    if (bitIndex_ == 7) {
        // The byte found by skipToByte is used instead of a new fetch.
        if (byteWaiting_)
            byteWaiting_ = false;
        else if (!fetchByte())
            return -1;
    }
    const int bit = (currentByte_ >> bitIndex_) & 1;
    bitIndex_ = bitIndex_ == 0 ? 7 : bitIndex_ - 1;
    ++bitCount_;
    return bit;
}

bool Mp3BitReader::restartAt(std::uint64_t offset) {
    if (file_ == nullptr || offset > fileSize_) return false;
    // An offset equal to the block's end is kept too: the block is then used up and the next fill
    // reads from where the file already stands.
    if (offset >= bufferStart_ && offset - bufferStart_ <= buffer_.size()) {
        bufferUsed_ = static_cast<std::size_t>(offset - bufferStart_);  // still in the block
    } else {
        if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return false;
        buffer_.clear();
        bufferStart_ = offset;
        bufferUsed_ = 0;
    }
    currentByte_ = 0;
    bitIndex_ = 7;
    byteWaiting_ = false;
    // Setting bitCount_ from the offset makes it match a reader that had handed out every bit
    // before that offset.
    bitCount_ = 8 * offset;
    id3Match_ = 0;
    return true;
}

bool Mp3BitReader::peek(std::uint64_t offset, std::uint8_t* bytes, std::size_t size) {
    if (file_ == nullptr || offset > fileSize_ || fileSize_ - offset < size) return false;
    if (offset >= bufferStart_ && offset - bufferStart_ + size <= buffer_.size()) {
        std::memcpy(bytes, buffer_.data() + (offset - bufferStart_), size);
        return true;
    }
    // The file stands just past the block in buffer_; it goes back there after the copy.
    const std::uint64_t resume = bufferStart_ + buffer_.size();
    const bool copied = std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0 &&
                        std::fread(bytes, 1, size, file_) == size;
    // The result is false when the file cannot be put back, even if the copy succeeded.
    return std::fseek(file_, static_cast<long>(resume), SEEK_SET) == 0 && copied;
}
