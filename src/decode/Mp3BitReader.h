#pragma once
// Hands out the bits of an MP3 file one by one, most significant first, stepping over every
// ID3v2 tag it meets on the way. bitCount stays the bit offset in the file of the next bit,
// the skipped tags included. One per scan, on the stack. Only a regular file is opened.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class Mp3BitReader {
  public:
    Mp3BitReader() = default;
    ~Mp3BitReader() { close(); }
    Mp3BitReader(const Mp3BitReader&) = delete;
    Mp3BitReader& operator=(const Mp3BitReader&) = delete;

    // Closes any open file and opens path for reading; false when it cannot be opened or is
    // no regular file (a directory, a device, a FIFO: nothing is read from those).
    bool open(const std::string& path);
    // Always true; closing a reader with no file does nothing.
    bool close();
    // 1 or 0, or -1 when the file ends or cannot be read (a tag reaching past the end of the
    // file counts as its end).
    int readBit();

    // At a byte boundary: steps over whole bytes (and tags, as readBit does) up to the next
    // byte equal to value, so that the next readBit hands out that byte's first bit. bitCount
    // counts the bytes stepped over. False when the file ends first. Reads in large blocks:
    // this is the fast way through long stretches that hold no frame sync.
    bool skipToByte(std::uint8_t value);

    std::uint64_t bitCount() const { return bitCount_; }

    // Goes back (or on) to the byte at offset in the file, as if the reader had just handed
    // out the bits before it; a tag is recognised again only from its first byte on. False
    // past the end.
    bool restartAt(std::uint64_t offset);
    // Copies the bytes at [offset, offset + size) of the file, as they are (tags included),
    // without moving the reader; false when the file ends first.
    bool peek(std::uint64_t offset, std::uint8_t* bytes, std::size_t size);
    std::uint64_t fileSize() const { return fileSize_; }

  private:
    // Fetches the next byte into currentByte_, skipping ID3v2 tags; false at the end.
    bool fetchByte();
    bool readByte(std::uint8_t& byte);
    bool fill();
    // Steps over size bytes of the file; false when fewer are left.
    bool skipBytes(std::uint32_t size);

    std::FILE* file_ = nullptr;
    std::uint64_t fileSize_ = 0;
    std::vector<std::uint8_t> buffer_;  // bytes of the file from bufferStart_
    std::uint64_t bufferStart_ = 0;
    std::size_t bufferUsed_ = 0;  // bytes of buffer_ already fetched
    std::uint8_t currentByte_ = 0;
    std::uint32_t bitIndex_ = 7;  // next bit of currentByte_; 7 also means "fetch first"
    bool byteWaiting_ = false;    // currentByte_ was fetched by skipToByte, no bit handed out
    std::uint64_t bitCount_ = 0;  // 64 bits: files past 512 MiB are searched too
    std::uint8_t id3Match_ = 0;   // bytes of "ID3" that the last fetched bytes matched
};
