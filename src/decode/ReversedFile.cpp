#include "decode/ReversedFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/sys/CloseRequest.h"
#include "platform/sys/FileHandle.h"
#include "platform/sys/NewFile.h"

namespace {

// Frames of one sample type in the opposite order (a loop the compiler turns into vector
// shuffles). Returns the bytes of the whole frames written.
template <typename Frame>
std::size_t ReverseAs(const unsigned char* in, std::size_t bytes, unsigned char* out) {
    const std::size_t frames = bytes / sizeof(Frame);
    const unsigned char* from = in + bytes - frames * sizeof(Frame);
    for (std::size_t k = 0; k < frames; ++k) {
        Frame f;
        std::memcpy(&f, from + (frames - 1 - k) * sizeof(Frame), sizeof f);
        std::memcpy(out + k * sizeof(Frame), &f, sizeof f);
    }
    return frames * sizeof(Frame);
}

// The frames of in[0, bytes) from the last to the first into out; a part frame at the start
// is left out. Returns the bytes written to out.
std::size_t ReverseFrames(const unsigned char* in, std::size_t bytes, unsigned char* out,
                          std::uint32_t frameBytes) {
    if (frameBytes == 4) return ReverseAs<std::uint32_t>(in, bytes, out);
    if (frameBytes == 2) return ReverseAs<std::uint16_t>(in, bytes, out);
    std::size_t n = 0;
    for (std::size_t off = bytes; off >= frameBytes; off -= frameBytes) {
        std::memcpy(out + n, in + off - frameBytes, frameBytes);
        n += frameBytes;
    }
    return n;
}

}  // namespace

ReversalResult WriteReversedFile(
    const std::string& forwardPath, const std::string& reversedPath, std::uint32_t frameBytes,
    const std::function<void(std::uint32_t done, std::uint32_t length)>& progress) {
    ReversalResult result;
    if (frameBytes == 0) return result;
    const std::uint32_t blockBytes = frameBytes * ReverseBlockFrames;
    // Blocks are taken from the end a batch at a time: the same bytes in the same order as
    // one block at a time, with far fewer seeks, reads and writes.
    const std::uint32_t batchBytes = blockBytes * ReverseBatchBlocks;

    sys::FileHandle forward(std::fopen(forwardPath.c_str(), "rb"));
    if (!forward) {
        result.error = errno;
        return result;
    }
    sys::FileHandle reversed(sys::CreateNewFile(reversedPath));
    if (!reversed) {
        result.error = errno;
        return result;
    }
    std::vector<unsigned char> in, out;
    try {
        in.resize(batchBytes);
        out.resize(batchBytes);
    } catch (const std::bad_alloc&) {
        result.error = ENOMEM;
        return result;
    }
    result.opened = true;
    std::setvbuf(forward.get(), nullptr, _IONBF, 0);
    std::setvbuf(reversed.get(), nullptr, _IONBF, 0);

    std::fseek(forward.get(), 0, SEEK_END);
    const long end = std::ftell(forward.get());
    std::fseek(forward.get(), 0, SEEK_SET);
    // The player counts bytes in 32 bits: whatever lies beyond the last whole frame that it
    // reaches is not part of the track (the converter never writes it).
    const std::uint64_t reach = std::min<std::uint64_t>(end > 0 ? end : 0, 0xFFFFFFFFu);
    const auto length = static_cast<std::uint32_t>(reach / frameBytes * frameBytes);
    result.length = length;

    std::uint32_t remaining = length;
    while (remaining > 0 && !sys::CloseRequested()) {  // closing: the caller gives up
        const std::uint32_t chunk = std::min(remaining, batchBytes);
        remaining -= chunk;
        std::fseek(forward.get(), static_cast<long>(remaining), SEEK_SET);
        const std::size_t got = std::fread(in.data(), 1, chunk, forward.get());
        // Frames from the chunk's end to its start, counted from the end as the blocks are; a
        // part frame at the file's very start is dropped (the converter writes whole frames).
        const std::size_t n = ReverseFrames(in.data(), got, out.data(), frameBytes);
        const std::size_t put = std::fwrite(out.data(), 1, n, reversed.get());
        if (put < n && result.error == 0) result.error = errno;
        result.written += static_cast<std::uint32_t>(put);
        if (progress) {
            // One step per block of the batch, as the bar would move block by block.
            const std::uint32_t doneBefore = length - remaining - chunk;
            for (std::uint32_t d = blockBytes; d < chunk; d += blockBytes)
                progress(doneBefore + d, length);
            progress(length - remaining, length);
        }
    }
    if (std::fflush(reversed.get()) != 0) {
        if (result.error == 0) result.error = errno;
        result.written = 0;
    }
    return result;
}
