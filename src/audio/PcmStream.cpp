/*
 * Plays one raw PCM file through a looping sound buffer split into two halves. create builds the
 * buffer in the file's format, opens the file and fills the ring from its start, so the file's
 * read pointer runs ahead of position by what the ring holds. Each service poll compares the
 * cursor with lastPlayCursor, refills the half the cursor has left and adds the distance moved to
 * position. seek refills the ring so that later refills go on from the new offset.
 */
#include "audio/PcmStream.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "audio/SoundDevice.h"
#include "base/FloatToInt.h"

namespace {

struct Region {
    std::uint32_t offset;
    std::uint32_t size;
};

// Any value other than a half gives the whole ring.
Region RegionOf(RefillRegion region) {
    switch (region) {
        case RefillRegion::FirstHalf:
            return {0, PcmStream::HalfRingBytes};
        case RefillRegion::SecondHalf:
            return {PcmStream::HalfRingBytes, PcmStream::HalfRingBytes};
        case RefillRegion::Whole:
        default:
            return {0, PcmStream::RingBytes};
    }
}

// Every result passes through ReportSoundResult, so each failure is logged.
bool Ok(sound::Result r) {
    return !sound::Failed(ReportSoundResult(r));
}

}  // namespace

bool PcmStream::create(const std::string& path, std::uint32_t rate, std::uint32_t bits,
                       std::uint32_t channelCount) {
    sound::WaveFormat format;
    format.wFormatTag = sound::WAVE_FORMAT_PCM;
    format.nChannels = static_cast<std::uint16_t>(channelCount);
    format.nSamplesPerSec = rate;
    // Bytes per frame: 2 channels of 16 bits give 2 x 16 / 8 = 4.
    format.nBlockAlign = static_cast<std::uint16_t>(channelCount * bits / 8);
    format.nAvgBytesPerSec = format.nBlockAlign * rate;
    format.wBitsPerSample = static_cast<std::uint16_t>(bits);
    format.cbSize = 0;
    sound::BufferDescription description;
    description.dwSize = sound::BufferDescriptionSize;
    // Mixed in software, audible without focus, frequency/pan/volume control, exact cursor.
    description.dwFlags = sound::DSBCAPS_LOCSOFTWARE | sound::DSBCAPS_CTRLFREQUENCY |
                          sound::DSBCAPS_CTRLPAN | sound::DSBCAPS_CTRLVOLUME |
                          sound::DSBCAPS_GLOBALFOCUS | sound::DSBCAPS_GETCURRENTPOSITION2;
    description.dwBufferBytes = RingBytes;
    description.dwReserved = 0;
    description.lpwfxFormat = &format;

    sound::SoundBuffer first;
    if (!Ok(soundDevice.CreateSoundBuffer(&description, &first))) return false;
    const sound::Result query = first.QueryInterface(sound::IID_IDirectSoundBuffer8, &soundBuffer);
    first.Release();
    if (!Ok(query)) return false;
    if (!Ok(soundBuffer.SetCurrentPosition(0))) return false;

    // A path that is no regular file (a folder, a device) counts as one that cannot be opened.
    std::error_code error;
    // The error stays "not found" unless fopen runs and fails. errno is cleared first so only
    // fopen's own failure counts, and EACCES or EPERM mean access denied.
    int openError = ENOENT;
    if (std::filesystem::is_regular_file(path, error)) {
        errno = 0;
        file = std::fopen(path.c_str(), "rb");
        openError = errno;
    }
    if (file == nullptr) {
        ReportSoundResult(openError == EACCES || openError == EPERM ? sound::DSERR_ACCESSDENIED
                                                                    : sound::DSERR_OBJECTNOTFOUND,
                          path.c_str());
        return false;
    }
    std::fseek(file, 0, SEEK_END);
    // A failing ftell gives length 0, and a size past 32 bits is clamped. The rewind makes the
    // first refill start at the file's start.
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    fileLength = size < 0 ? 0
                 : static_cast<unsigned long>(size) > 0xFFFFFFFFul
                     ? 0xFFFFFFFFu
                     : static_cast<std::uint32_t>(size);

    sampleRate = rate;
    bitsPerSample = bits;
    channels = channelCount;
    blockAlign = channels * bitsPerSample / 8;
    position = 0;
    // A file that ends inside a frame: its whole frames play, the rest of the last one is
    // silence. Said once on the debug output.
    if (blockAlign != 0 && fileLength % blockAlign != 0)
        ReportSoundResult(sound::DSERR_BADFORMAT, path.c_str());

    // A file shorter than the ring leaves silence after its end.
    refill(RefillRegion::Whole);
    return true;
}

bool PcmStream::destroy() {
    stop();
    if (soundBuffer) soundBuffer.Release();
    soundBuffer = sound::SoundBuffer();
    if (file != nullptr) std::fclose(file);
    file = nullptr;
    return true;
}

std::uint32_t PcmStream::refill(RefillRegion region) {
    if (file == nullptr) return 0;  // the ring stays silent
    const Region r = RegionOf(region);
    void* ptr1 = nullptr;
    void* ptr2 = nullptr;
    std::uint32_t bytes1 = 0, bytes2 = 0;
    if (!Ok(soundBuffer.Lock(r.offset, r.size, &ptr1, &bytes1, &ptr2, &bytes2, 0))) return 0;
    auto* out = static_cast<unsigned char*>(ptr1);
    std::uint32_t done = 0;
    // fread may return less than asked, so reading repeats until the region is full or a read
    // comes up short. E.g. with 100000 bytes left and a half to fill, the other 252800 bytes are
    // zeroed and 100000 is returned.
    while (done < r.size) {
        const std::size_t want = r.size - done;
        const std::size_t n = std::fread(out + done, 1, want, file);
        done += static_cast<std::uint32_t>(n);
        if (n < want) break;  // short read: the file's end (or a read error)
    }
    if (done < r.size) std::memset(out + done, 0, r.size - done);
    ReportSoundResult(soundBuffer.Unlock(ptr1, bytes1, ptr2, bytes2));
    return done;
}

bool PcmStream::seek(std::uint32_t offset) {
    if (!soundBuffer) return false;
    if (file == nullptr) {
        ReportSoundResult(sound::DSERR_INVALIDCALL);
        return false;
    }
    // With 4-byte frames, an offset of 1003 becomes 1000.
    std::uint32_t p = offset < fileLength ? offset : fileLength;
    if (blockAlign != 0) p -= p % blockAlign;
    std::fseek(file, static_cast<long>(p), SEEK_SET);
    position = p;
    // A stopped stream gets the whole ring from the new offset, with the cursor and lastPlayCursor
    // at 0, so the next poll counts no movement.
    if (!playing) {
        refill(RefillRegion::Whole);
        lastPlayCursor = 0;
        ReportSoundResult(soundBuffer.SetCurrentPosition(0));
        return true;
    }
    std::uint32_t cursor = 0;
    if (!Ok(soundBuffer.GetCurrentPosition(&cursor, nullptr))) return false;
    if (cursor < HalfRingBytes) {
        // The first half is sounding: the new sound goes into the second, and the cursor jumps
        // there; the first half then gets what follows.
        refill(RefillRegion::SecondHalf);
        lastPlayCursor = HalfRingBytes;
        ReportSoundResult(soundBuffer.SetCurrentPosition(HalfRingBytes));
        refill(RefillRegion::FirstHalf);
    } else {
        // The second half is sounding, so the new sound goes into the first. Refills read the file
        // in order, so the half the cursor jumps to must be filled first.
        refill(RefillRegion::FirstHalf);
        lastPlayCursor = 0;
        ReportSoundResult(soundBuffer.SetCurrentPosition(0));
        refill(RefillRegion::SecondHalf);
    }
    return true;
}

bool PcmStream::play() {
    if (!soundBuffer) return false;
    if (file == nullptr) {
        ReportSoundResult(sound::DSERR_INVALIDCALL);
        return false;
    }
    // The cursor stays where a stop left it, so it becomes the base the next poll measures from.
    if (!Ok(soundBuffer.GetCurrentPosition(&lastPlayCursor, nullptr))) return false;
    if (!Ok(soundBuffer.Play(0, 0, sound::DSBPLAY_LOOPING))) return false;
    playing = true;
    return true;
}

bool PcmStream::stop() {
    if (!soundBuffer) return false;
    if (!Ok(soundBuffer.Stop())) return false;
    playing = false;
    return true;
}

bool PcmStream::setFrequency(std::uint32_t hz) {
    if (!soundBuffer) return false;
    return Ok(soundBuffer.SetFrequency(hz));
}

bool PcmStream::setPan(float pan) {
    if (!soundBuffer) return false;
    if (pan > 1.0f)
        pan = 1.0f;
    else if (pan < -1.0f)
        pan = -1.0f;
    // Maps -1..+1 onto -10000..10000: pan 0 gives -10000 - (1 x 0.5 x -20000) = 0, pan +1 gives
    // 10000, and pan -1 gives -10000.
    const std::int32_t value = -10000 - TruncateToInt32((pan + 1.0) * 0.5 * -20000.0);
    return Ok(soundBuffer.SetPan(value));
}

std::uint32_t PcmStream::soundingPosition() const {
    if (!playing || !soundBuffer || file == nullptr) return position;
    std::uint32_t cursor = 0;
    if (!Ok(soundBuffer.GetCurrentPosition(&cursor, nullptr))) return position;
    // Movement across the wrap: a last cursor of 700000 and a cursor of 1000 now give 1000 -
    // 700000 + 705600 = 6600. More than one ring of movement between polls cannot be seen.
    const std::uint32_t advance =
        cursor < lastPlayCursor ? cursor - lastPlayCursor + RingBytes : cursor - lastPlayCursor;
    const std::uint64_t moved = static_cast<std::uint64_t>(position) + advance;
    return moved > fileLength ? fileLength : static_cast<std::uint32_t>(moved);
}

bool PcmStream::service() {
    if (!soundBuffer || file == nullptr) return false;
    std::uint32_t cursor = 0;
    if (!Ok(soundBuffer.GetCurrentPosition(&cursor, nullptr))) return false;
    std::uint32_t advance = 0;
    if (playing) {
        if (cursor < lastPlayCursor) {
            // Wrapped from the ring's end to its start: the second half has been played.
            refill(RefillRegion::SecondHalf);
            advance = cursor - lastPlayCursor + RingBytes;
        } else if (cursor >= HalfRingBytes && lastPlayCursor < HalfRingBytes) {
            // Crossed into the second half: the first half has been played.
            refill(RefillRegion::FirstHalf);
            // E.g. last 300000, now 360000: the first half gets the file's next bytes and position
            // gains 60000.
            advance = cursor - lastPlayCursor;
        } else {
            advance = cursor - lastPlayCursor;
        }
    }
    const std::uint64_t moved = static_cast<std::uint64_t>(position) + advance;
    position = moved > fileLength ? fileLength : static_cast<std::uint32_t>(moved);
    lastPlayCursor = cursor;
    // Past the file's end the ring holds only the silence refill writes, so the stream stops once
    // position reaches the length.
    if (playing && position >= fileLength) stop();
    return true;
}
