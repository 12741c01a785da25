#pragma once
// The software mixer behind the sound buffers: each playing buffer is read from its ring at
// its own frequency, resampled to the device rate, panned, faded in and out where it would
// otherwise step, summed and clipped to 16 bits.
//
// At exactly one input frame per output frame the samples pass through untouched (bit for bit
// at full gain); every other speed goes through the band-limited kernel, and the two crossfade
// over a declick ramp wherever the speed reaches or leaves one.
//
// What a write puts into the frames just behind the play cursor waits until the kernel, which
// still reads them, has moved a whole reach past: a ring refilled right after the cursor left
// a half never lets the kernel hear the new sound there. Behind a cursor that jumped the
// kernel reads silence.
//
// Threads: render() runs in the output's audio thread (or in the thread that pulls the manual
// output); everything else is called by the sound buffers on the UI thread. One mutex guards
// all of it and is held for one render block or one short update (a long write goes in pieces);
// it passes the audio thread's priority on to a holder it waits for.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sound/PiMutex.h"

namespace sound {

// The device's mixing format: the primary format the program asks for. An output whose
// device runs at another rate (a JACK server's) sets the mixer to that rate instead.
constexpr std::uint32_t DeviceRate = 44100;
constexpr std::uint32_t DeviceChannels = 2;
// Length of the declick ramps (start, stop, cursor jump): about 2.9 ms.
constexpr std::uint32_t DeclickFrames = 128;
// Time a new frequency takes to be reached (10 ms at DeviceRate; the same time at another
// rate), so the ratio never steps.
constexpr std::uint32_t GlideFrames = 441;

class Mixer {
  public:
    struct Voice;

    Mixer();
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // A silent, stopped voice for a ring of `frames` frames (at least 1) of 1 or 2 channels,
    // at `frequency` Hz. Throws std::bad_alloc when the ring cannot be allocated.
    Voice* addVoice(std::uint32_t channels, std::uint32_t frames, std::uint32_t frequency);
    // Removes the voice (a playing one fades out); the pointer is dead afterwards.
    void removeVoice(Voice* voice);

    // Copies samples (interleaved, 16-bit) into the ring from sample index firstSample on; the
    // frames within the kernel's reach behind the cursor take them once it has passed.
    void write(Voice* voice, std::uint32_t firstSample, const std::int16_t* samples,
               std::uint32_t count);
    // Starts playing at the cursor with a fade-in; looping, or once to the ring's end.
    void play(Voice* voice, bool looping);
    // Stops: the cursor stays where it is and what was sounding fades out.
    void stop(Voice* voice);
    bool playing(const Voice* voice) const;
    bool looping(const Voice* voice) const;
    // The play cursor in frames; moving it while playing crossfades old and new sound, and
    // the read position lands on the whole frame.
    std::uint32_t cursor(const Voice* voice) const;
    void setCursor(Voice* voice, std::uint32_t frame);
    // Glides to the new frequency while playing; takes it at once while stopped.
    void setFrequency(Voice* voice, std::uint32_t hz);
    // Channel gains of the pan (linear); glides while playing.
    void setGains(Voice* voice, float left, float right);
    // Input frames consumed since the voice was made.
    std::uint64_t consumed(const Voice* voice) const;

    // The rate the mixer renders at, DeviceRate until an output sets its own (before it
    // starts rendering; the voices' speeds follow at once).
    void setRate(std::uint32_t rate);
    std::uint32_t rate() const;

    // Steering (a timecode record or a hand on a jog wheel rules the speed): every voice plays
    // at `factor` times the frequency it was made with (its own rate), whatever frequency it
    // was set to since, reached over a declick ramp; a negative factor ends steering (each
    // voice back at the frequency it was set to). Called by an output's or a capture's thread
    // before it renders (or from any thread); takes the mixer's lock for a moment.
    void steer(double factor);

    // Mixes the next `frames` frames (stereo, interleaved) into out.
    void render(std::int16_t* out, std::size_t frames);

  private:
    struct Tail;
    static constexpr int MaxTails = 16;
    static constexpr std::size_t BlockFrames = 512;

    void fadeOut(Voice* voice);  // m_ held
    void writeChunk(Voice* voice, std::uint32_t firstSample, const std::int16_t* samples,
                    std::uint32_t count);
    // Mixes what a voice plays straight through while it plays at its own rate; returns
    // whether the rest of the block (`acc`, `frames`, moved on) needs the full mixing.
    static bool passThrough(Voice* voice, float*& acc, std::size_t& frames);
    void mixVoice(Voice* voice, float* acc, std::size_t frames);
    void mixTail(Tail* tail, float* acc, std::size_t frames);

    // The step a voice's frequency asks for, under steering if it is on (m_ held).
    std::uint64_t stepOf(const Voice& voice) const;

    mutable PiMutex m_;
    double steer_ = -1.0;  // negative: no steering
    // Under steering a voice slower than this stands still: it is hushed.
    static constexpr std::uint32_t StillBelowHz = 100;
    std::uint64_t stillStep_;
    std::uint32_t rate_ = DeviceRate;
    std::uint32_t glideFrames_ = GlideFrames;  // 10 ms at rate_
    std::vector<std::unique_ptr<Voice>> voices_;
    std::unique_ptr<Tail[]> tails_;
    std::array<float, BlockFrames * DeviceChannels> acc_{};
};

}  // namespace sound
