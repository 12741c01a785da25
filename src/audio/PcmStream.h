#pragma once
// One raw PCM file played through one looping sound buffer: a ring of RingBytes bytes fed
// from the file a half at a time, whenever the play cursor has left that half. Nothing tells
// the stream when: the deck player polls service() every tick, and the stream compares the
// cursor with the one it saw last, which also keeps its play position exact at any frequency.
// UI thread only.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/sound/Sound.h"

enum class RefillRegion { Whole, FirstHalf, SecondHalf };

class PcmStream {
  public:
    static constexpr std::uint32_t RingBytes = 705600;
    static constexpr std::uint32_t HalfRingBytes = 352800;

    PcmStream() = default;
    ~PcmStream() { destroy(); }
    PcmStream(const PcmStream&) = delete;
    PcmStream& operator=(const PcmStream&) = delete;

    // Makes the sound buffer and opens the file; the ring gets the file's first RingBytes.
    // Stops at the first failing step (what was made stays until destroy) and returns false.
    bool create(const std::string& path, std::uint32_t sampleRate, std::uint32_t bitsPerSample,
                std::uint32_t channels);
    // Stops, releases the buffer, closes the file. Safe to call twice.
    bool destroy();
    bool play();
    bool stop();
    // Moves the play position to a byte offset of the file (clamped to its length, aligned
    // down to a frame); a playing stream goes on playing from there.
    bool seek(std::uint32_t offset);
    // Where the listener is, in bytes of the file: 0 .. fileLength.
    std::uint32_t bytePosition() const { return position; }
    // Where the sound is now: the position of the last poll plus what the mixer has played
    // since (the ring is not refilled and the stream is not stopped here).
    std::uint32_t soundingPosition() const;
    bool setFrequency(std::uint32_t hz);
    // -1.0 left channel only, 0.0 both, +1.0 right channel only.
    bool setPan(float pan);
    // One poll: refills the half the cursor has left, advances the position, stops at the
    // file's end.
    bool service();
    // Fills a region of the ring from the file's read pointer, silence past its end; returns
    // the bytes that came from the file.
    std::uint32_t refill(RefillRegion region);

    bool isPlaying() const { return playing; }
    std::uint32_t length() const { return fileLength; }
    bool hasBuffer() const { return static_cast<bool>(soundBuffer); }
    // Frames the sound platform's mixer has consumed from the ring since create (for
    // measurements: the position must match it).
    std::uint64_t framesPlayed() const { return soundBuffer.FramesConsumed(); }

  private:
    std::FILE* file = nullptr;
    std::uint32_t fileLength = 0;
    sound::SoundBuffer soundBuffer;  // the buffer's SoundBuffer8 interface; one reference
    bool playing = false;
    std::uint32_t lastPlayCursor = 0;  // ring offset seen at the last poll, play or seek
    std::uint32_t position = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t bitsPerSample = 0;
    std::uint32_t channels = 0;
    std::uint32_t blockAlign = 0;
};
