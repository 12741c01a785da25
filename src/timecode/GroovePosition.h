#pragma once
// Where the needle is: the offset from the carrier's own cycle count to the record's cycles,
// found by looking up the newest `bits` bits and confirming it with the `Confirm` bits before
// them (every one of them clearly a 0 or a 1), then checked against every new bit. A bit that
// disagrees triggers a fresh look-up (a needle drop lands somewhere else); too many disagreeing
// bits drop the position until a look-up confirms a new one. Audio thread; reads the table built at
// construction.
#include <cstdint>

#include "timecode/BitReader.h"
#include "timecode/PositionTable.h"
#include "timecode/ShiftRegister.h"

namespace timecode {

class GroovePosition {
  public:
    // Bits checked beyond the looked-up ones before a position is believed: a wrong one
    // passes once in 65536 look-ups.
    static constexpr int Confirm = 16;
    static constexpr int Reassure = 8;

    GroovePosition(const TimecodeFormat& format, const PositionTable& table);

    // A bit was measured for `cycle` (the carrier's count) while moving `step` (+1 or -1).
    void bitRead(const BitReader& reader, std::int64_t cycle, int step);
    void clear();
    // The carrier's phase jumped (a needle drop, or a hand turning the record at once): the
    // place is hidden until a look-up confirms a new one or `Reassure` bits agree with it.
    void doubt();

    // True while a confirmed offset holds and the recent bits agree with it.
    bool valid() const;
    // The record's cycle for the carrier's `cycle`; meaningful while valid().
    double recordCycle(double cycle) const { return cycle + static_cast<double>(offset_); }

  private:
    bool lookUp(const BitReader& reader, std::int64_t cycle, int step, float level, float doubt);
    // The register value for the record's cycle `index`, stepping the cursor there.
    bool codeAt(std::int64_t index, std::uint32_t& code);

    const TimecodeFormat& format_;
    const PositionTable& table_;
    ShiftRegister register_;
    bool locked_ = false;
    std::int64_t offset_ = 0;
    std::int64_t cursorIndex_ = 0;  // the record's cycle whose value cursorCode_ is
    std::uint32_t cursorCode_ = 0;
    std::uint32_t misses_ = 0;  // the last 32 checked bits, 1 for each disagreement
    int agreeing_ = Reassure;   // bits in a row that agreed, counted up to Reassure
};

}  // namespace timecode
