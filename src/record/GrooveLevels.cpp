/*
 * Turns a raw PCM file into one loudness byte per groove ring. GrooveBlockSize fixes how many file
 * bytes each ring stands for. ReadGrooveLevels then reads the file from its start in blocks of
 * that size, one ring at a time from the outer groove inward. It keeps the mean level of each ring
 * and the highest level of all rings.
 */
#include "record/GrooveLevels.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "platform/sys/FileHandle.h"

std::uint64_t GrooveBlockSize(std::uint64_t fileBytes, std::uint32_t grooveSpan) {
    std::uint64_t b = grooveSpan == 0 ? 0 : fileBytes / grooveSpan;
    // For 1000 bytes over a span of 100, b is 10, giving 10 - 2 + 4 = 12; for 800 bytes it is 8 -
    // 0 + 4 = 12 as well; a zero span gives 4.
    return b - (b % 4) + 4;
}

GrooveLevels ReadGrooveLevels(const std::string& path, const DeckGeometry& geometry) {
    GrooveLevels out;
    out.level.assign(static_cast<std::size_t>(geometry.platterRadius) + 1, 0);
    if (geometry.grooveOuterRadius <= geometry.grooveInnerRadius) return out;

    sys::FileHandle file(std::fopen(path.c_str(), "rb"));
    if (!file || fseeko(file.get(), 0, SEEK_END) != 0) return out;
    const off_t end = ftello(file.get());
    if (end < 0) return out;
    const std::uint64_t size = static_cast<std::uint64_t>(end);
    const std::uint64_t b = GrooveBlockSize(size, geometry.grooveSpan);

    // Zeroed, so that bytes past the end of a file shorter than one block count as silence.
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[b]());
    if (!block) return out;

    std::uint64_t offset = 0;
    // The r < size test keeps each write inside level even when grooveOuterRadius exceeds
    // platterRadius.
    for (std::uint32_t r = geometry.grooveOuterRadius;
         r > geometry.grooveInnerRadius && r < out.level.size(); --r, offset += b) {
        // Past the end of the file nothing is read, so the ring repeats the previous block's
        // bytes.
        if (offset < size) {
            if (fseeko(file.get(), static_cast<off_t>(offset), SEEK_SET) != 0) break;
            // A short read leaves the rest of the buffer as the previous ring left it.
            std::fread(block.get(), 1, b, file.get());
        }
        double sum = 0.0;
        for (std::uint64_t i = 0; i + 1 < b; i += 4) {
            const auto s = static_cast<std::int16_t>(block[i] | (block[i + 1] << 8));
            sum += std::abs(static_cast<int>(s)) >> 8;
        }
        // Since b is at least 4, b / 4 is never zero, and each term is at most 128 (|-32768| >>
        // 8), so the mean fits a byte.
        const auto level = static_cast<std::uint8_t>(sum / static_cast<double>(b / 4));
        out.level[r] = level;
        if (level > out.maxLevel) out.maxLevel = level;
    }
    return out;
}
