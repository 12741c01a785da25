#include "decode/ReversedFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/sys/CloseRequest.h"
#include "platform/sys/FileHandle.h"
#include "platform/sys/NewFile.h"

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
    if (!forward) return result;
    sys::FileHandle reversed(sys::CreateNewFile(reversedPath));
    if (!reversed) return result;
    std::vector<unsigned char> in, out;
    try {
        in.resize(batchBytes);
        out.resize(batchBytes);
    } catch (const std::bad_alloc&) {
        return result;
    }
    result.opened = true;
    std::setvbuf(forward.get(), nullptr, _IONBF, 0);
    std::setvbuf(reversed.get(), nullptr, _IONBF, 0);

    std::fseek(forward.get(), 0, SEEK_END);
    const long end = std::ftell(forward.get());
    std::fseek(forward.get(), 0, SEEK_SET);
    // The player counts in 32 bits; a file beyond that was cut by the converter's own limit.
    const std::uint32_t length =
        end > 0 ? static_cast<std::uint32_t>(std::min<long>(end, 0xFFFFFFFFL)) : 0;
    result.length = length;

    std::uint32_t remaining = length;
    while (remaining > 0 && !sys::CloseRequested()) {  // closing: the caller gives up
        const std::uint32_t chunk = std::min(remaining, batchBytes);
        remaining -= chunk;
        std::fseek(forward.get(), static_cast<long>(remaining), SEEK_SET);
        const std::size_t got = std::fread(in.data(), 1, chunk, forward.get());
        // Frames from the chunk's end to its start, counted from the end as the blocks are; a
        // part frame at the file's very start is dropped (the converter writes whole frames).
        std::size_t n = 0;
        for (std::size_t off = got; off >= frameBytes; off -= frameBytes) {
            std::memcpy(out.data() + n, in.data() + off - frameBytes, frameBytes);
            n += frameBytes;
        }
        result.written += static_cast<std::uint32_t>(std::fwrite(out.data(), 1, n, reversed.get()));
        if (progress) {
            // One step per block of the batch, as the bar would move block by block.
            const std::uint32_t doneBefore = length - remaining - chunk;
            for (std::uint32_t d = blockBytes; d < chunk; d += blockBytes)
                progress(doneBefore + d, length);
            progress(length - remaining, length);
        }
    }
    if (std::fflush(reversed.get()) != 0) result.written = 0;
    return result;
}
