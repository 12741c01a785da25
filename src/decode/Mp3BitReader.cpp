#include "decode/Mp3BitReader.h"

bool Mp3BitReader::open(const std::string& path) {
    close();
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) return false;
    currentByte_ = 0;
    bitIndex_ = 7;
    bitCount_ = 0;
    id3Match_ = 0;
    return true;
}

bool Mp3BitReader::close() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    return true;
}

bool Mp3BitReader::readByte(std::uint8_t& byte) {
    int c = std::fgetc(file_);
    if (c == EOF) return false;
    byte = static_cast<std::uint8_t>(c);
    return true;
}

bool Mp3BitReader::fetchByte() {
    if (!readByte(currentByte_)) return false;
    for (;;) {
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
        std::uint8_t head[7];
        for (std::uint8_t& b : head) {
            if (!readByte(b)) return false;
        }
        const std::uint32_t size = (std::uint32_t{head[3] & 0x7Fu} << 21) |
                                   (std::uint32_t{head[4] & 0x7Fu} << 14) |
                                   (std::uint32_t{head[5] & 0x7Fu} << 7) | (head[6] & 0x7Fu);
        const long here = std::ftell(file_);
        if (here < 0 || std::fseek(file_, 0, SEEK_END) != 0) return false;
        const long end = std::ftell(file_);
        if (end < here || static_cast<std::uint64_t>(end - here) < size) return false;
        if (std::fseek(file_, here + static_cast<long>(size), SEEK_SET) != 0) return false;
        bitCount_ += 8 * size + 64;  // '3', the 3 skipped bytes and the 4 size bytes
        if (!readByte(currentByte_)) return false;
    }
}

int Mp3BitReader::readBit() {
    if (file_ == nullptr) return -1;
    if (bitIndex_ == 7 && !fetchByte()) return -1;
    const int bit = (currentByte_ >> bitIndex_) & 1;
    bitIndex_ = bitIndex_ == 0 ? 7 : bitIndex_ - 1;
    ++bitCount_;
    return bit;
}
