#pragma once
// The reversed temporary file: the frames of the forward file in the opposite order, so that
// reading it forwards from L - p plays the track backwards from byte p.
#include <cstdint>
#include <functional>
#include <string>

constexpr std::uint32_t ReverseBlockFrames = 1024;
constexpr std::uint32_t ReverseBatchBlocks = 256;  // blocks read and written at once

struct ReversalResult {
    bool opened = false;        // both files could be opened and the block buffer had
    std::uint32_t length = 0;   // L: bytes of the forward file, whole frames
    std::uint32_t written = 0;  // bytes written to the reversed file
    int error = 0;              // the system's reason (errno) when a file failed
};

// Writes reversedPath from forwardPath, blocks of 1024 frames taken from the end of the
// forward file. progress(done, length) is called after each block with the bytes reversed so
// far and the forward file's length L. L is the forward file's length in whole frames, and no
// more than the whole frames that 32-bit byte positions reach: the reversed file is the exact
// mirror of the forward file's first L bytes.
// The reversed file is created anew (see sys::CreateNewFile).
ReversalResult WriteReversedFile(
    const std::string& forwardPath, const std::string& reversedPath, std::uint32_t frameBytes,
    const std::function<void(std::uint32_t done, std::uint32_t length)>& progress);
