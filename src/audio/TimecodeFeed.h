#pragma once
// The timecode record's way into the deck. The capture's thread (JACK's process callback, or
// SDL's capture thread) hands each block to the decoder here and gets back how fast the
// player's voices must play in that very period; the UI thread reads the latest reading at
// each tick, lock-free, and tells the feed after the tick whether the record steers and which
// way the player's live stream runs.
//
// Speeds: the decoder's pitch 1.0 is the record at its nominal 33 1/3 rpm; the deck plays a
// track at its own rate at 45 rpm. The record's nominal speed is the deck's nominal speed, so
// the factor handed to the mixer is the pitch itself and the deck's rpm is 45 x pitch.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sound/Capture.h"
#include "timecode/TimecodeDecoder.h"

class TimecodeFeed : public sound::CaptureSink {
  public:
    // What the UI thread gets: the reading at the end of the latest block.
    struct Reading {
        bool locked = false;
        double pitch = 0.0;  // 1.0 = the record's nominal speed; negative backwards
        int direction = 0;   // +1, -1, 0 when not locked
        float quality = 0.0f;
        bool hasPlace = false;
        double placeSeconds = 0.0;  // the needle's place, record seconds (= track seconds)
    };

    explicit TimecodeFeed(const timecode::TimecodeFormat& format);
    ~TimecodeFeed() override;

    const timecode::TimecodeFormat& format() const { return format_; }

    // UI thread, at the device's open: builds the decoder for the rate (35-100 ms).
    void prepare(std::uint32_t rate) override;
    // The capture's thread: decodes the block, publishes the reading, and returns the voices'
    // speed factor: the record's |pitch| while it steers and runs the live stream's way, 0
    // while it is not locked (or turns the other way until the tick swaps the streams), -1
    // while it does not steer (internal mode).
    double captured(const float* samples, std::size_t frames) override;

    // UI thread: the latest reading (never torn).
    Reading latest() const;
    // UI thread, after each tick: whether the record rules the player, and the direction of
    // its live stream (+1, -1; 0 while it is silent).
    void follow(bool steering, int liveDirection);

  private:
    const timecode::TimecodeFormat& format_;
    // Decoders built for a rate, kept until the end: a capture of a device that is being
    // replaced may still run on the one before.
    std::vector<std::unique_ptr<timecode::TimecodeDecoder>> built_;
    std::atomic<timecode::TimecodeDecoder*> decoder_{nullptr};

    std::atomic<bool> steering_{false};
    std::atomic<int> liveDirection_{0};

    // The published reading, a sequence lock: odd while the capture's thread writes it.
    std::atomic<std::uint32_t> sequence_{0};
    std::atomic<bool> locked_{false};
    std::atomic<double> pitch_{0.0};
    std::atomic<int> direction_{0};
    std::atomic<float> quality_{0.0f};
    std::atomic<bool> hasPlace_{false};
    std::atomic<double> place_{0.0};
};
