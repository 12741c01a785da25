#pragma once
// The timecode deck's ear: fed the stereo capture of a timecode record, it says after each
// block whether the record is read (locked), how fast and which way it turns, and where the
// needle is on it.
//
// Construction builds the position table (the only allocation; see PositionTable.h for its
// size). process() runs on the audio thread: no allocation, no locks, no I/O. One decoder
// belongs to one thread at a time.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "timecode/BitReader.h"
#include "timecode/CarrierPhase.h"
#include "timecode/GroovePosition.h"
#include "timecode/PitchTracker.h"
#include "timecode/PositionTable.h"
#include "timecode/TimecodeFormat.h"

namespace timecode {

struct TimecodeReading {
    // The carrier is read. While false the deck must not move: pitch and direction are 0 and
    // there is no position.
    bool locked = false;
    // The record's speed: 1.0 is the format's nominal 33 1/3 rpm, negative backwards.
    double pitch = 0.0;
    int direction = 0;  // +1 forwards, -1 backwards, 0 when not locked
    // How closely the carrier's crossings fit the record's motion, 0 (noise) .. 1 (clean);
    // 0 when not locked.
    float quality = 0.0f;
    // The needle's place in seconds of the record from its start (at 33 1/3 rpm), once the
    // code is read and confirmed; none when it cannot be read or is past the record's end.
    std::optional<double> positionSeconds;
};

class TimecodeDecoder {
  public:
    // `format` must outlive the decoder (the table's entries do). `sampleRate` in frames per
    // second, 8000 to 768000 (others are taken as the nearest).
    TimecodeDecoder(const TimecodeFormat& format, double sampleRate);
    TimecodeDecoder(const TimecodeDecoder&) = delete;
    TimecodeDecoder& operator=(const TimecodeDecoder&) = delete;

    // Reads `frames` interleaved stereo frames (left, right), full scale +-1.0 or +-32768,
    // and returns the reading at the block's last frame.
    const TimecodeReading& process(const float* interleaved, std::size_t frames);
    const TimecodeReading& process(const std::int16_t* interleaved, std::size_t frames);

    const TimecodeReading& reading() const { return reading_; }
    const TimecodeFormat& format() const { return format_; }
    double sampleRate() const { return sampleRate_; }
    // Heap bytes held (the position table).
    std::size_t tableBytes() const { return table_.bytes(); }

    // Forgets the signal: as if just constructed (the table is kept).
    void reset();

  private:
    void frame(float left, float right);
    void report();

    const TimecodeFormat& format_;
    double sampleRate_;
    PositionTable table_;
    CarrierPhase carrier_;
    PitchTracker pitch_;
    BitReader bits_;
    GroovePosition position_;
    float bitSign_;             // turns the primary so that its bit peak is positive
    float secondarySign_;       // turns the secondary into the cos of the phase
    int primaryIndex_;          // 0 left, 1 right
    double quartersPerSample_;  // at the nominal speed
    // DC blocker state per channel.
    float dcPole_;
    float inLast_[2] = {0.0f, 0.0f};
    float outLast_[2] = {0.0f, 0.0f};
    // Locking: quarter steps in one direction in a row, and the time of the last edge.
    int run_ = 0;
    int lastStep_ = 0;
    std::uint32_t turns_ = 0;  // the last 32 edges, 1 where the direction turned
    double lastEdgeTime_ = 0.0;
    std::uint32_t glitches_ = 0;  // the carrier's count when last seen
    bool locked_ = false;
    TimecodeReading reading_;
};

}  // namespace timecode
