#pragma once
// Hands out the bits of an MP3 file one by one, most significant first, stepping over every
// ID3v2 tag it meets on the way. bitCount stays the bit offset in the file of the next bit,
// the skipped tags included. One per scan, on the stack.
#include <cstdint>
#include <cstdio>
#include <string>

class Mp3BitReader {
  public:
    Mp3BitReader() = default;
    ~Mp3BitReader() { close(); }
    Mp3BitReader(const Mp3BitReader&) = delete;
    Mp3BitReader& operator=(const Mp3BitReader&) = delete;

    // Closes any open file and opens path for reading; false when it cannot be opened.
    bool open(const std::string& path);
    // Always true; closing a reader with no file does nothing.
    bool close();
    // 1 or 0, or -1 when the file ends or cannot be read (a tag reaching past the end of the
    // file counts as its end).
    int readBit();

    std::uint32_t bitCount() const { return bitCount_; }

  private:
    // Fetches the next byte into currentByte_, skipping ID3v2 tags; false at the end.
    bool fetchByte();
    bool readByte(std::uint8_t& byte);

    std::FILE* file_ = nullptr;
    std::uint8_t currentByte_ = 0;
    std::uint32_t bitIndex_ = 7;  // next bit of currentByte_; 7 also means "fetch first"
    std::uint32_t bitCount_ = 0;
    std::uint8_t id3Match_ = 0;  // bytes of "ID3" that the last fetched bytes matched
};
