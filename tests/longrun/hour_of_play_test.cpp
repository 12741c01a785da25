// An hour of play in virtual time: the record is cued, re-pitched, played backwards, scratched,
// nudged, stopped and started, over and over. The position the deck reports must follow the
// frames the device consumed, tick after tick, with nothing drifting; and memory stays flat.
//
// REZO77_LONGRUN_MINUTES sets the length: 60 by default, 5 in a sanitizer build, where the
// program runs several times slower and the allocator's quarantine makes its peak memory say
// nothing about leaks (the memory check is left out there).
#include <cmath>
#include <cstdlib>

#include "kit/AcceptanceTest.h"

namespace acceptance {
namespace {

constexpr double Tick = 0.033;

#ifdef __SANITIZE_ADDRESS__
constexpr double DefaultMinutes = 5;
constexpr bool MemoryCounts = false;
#else
constexpr double DefaultMinutes = 60;
constexpr bool MemoryCounts = true;
#endif

// Writes a session script and keeps its virtual clock, so that the check knows when the
// script cued the record or dropped the needle. Every wait is a whole number of ticks, so each
// action falls just after a tick and acts on the next one.
class ScriptWriter {
  public:
    enum class Jump { Cue, Needle };
    struct Mark {
        double t;
        Jump jump;
        float fraction;  // Needle: where it lands
    };

    void line(const std::string& text) { script_ += text + "\n"; }
    void ticks(int n) {
        line("wait " + std::to_string(n * Tick));
        now_ += n * Tick;
    }
    void hold(const char* button, int n = 1) {
        line(std::string("press ") + button);
        ticks(n);
        line(std::string("release ") + button);
    }
    void cue() {
        marks_.push_back({now_, Jump::Cue, 0.0f});
        hold("cue");
    }
    // Lifts the needle and puts it down at radius r to the right of the centre.
    void needle(int r) {
        line("click pick_up");
        ticks(3);
        marks_.push_back({now_, Jump::Needle, 1.0f - (static_cast<float>(r) - 99.0f) / 123.0f});
        line("mouse down " + std::to_string(230 + r) + " 230");
        ticks(2);
        line("mouse up");
    }
    // The hand takes the record, turns it to and fro, and lets go.
    void scratch() {
        line("mouse down 230 30");
        ticks(10);
        const double step = Tick / 0.25 * 3.14159265358979 / 2;  // a quarter turn per 250 ms
        double angle = 0;
        for (int swing = 0; swing < 4; ++swing) {
            for (int k = 0; k < 10; ++k) {
                angle += (swing % 2 == 0 ? step : -step) * (1 + swing);
                line("mouse move " + std::to_string(230 + std::lround(200 * std::sin(angle))) +
                     " " + std::to_string(230 - std::lround(200 * std::cos(angle))));
                ticks(1);
            }
        }
        ticks(5);
        line("mouse up");
    }

    const std::string& script() const { return script_; }
    const std::vector<Mark>& marks() const { return marks_; }
    double now() const { return now_; }

  private:
    std::string script_;
    double now_ = 0.0;  // virtual seconds, past the start-up
    std::vector<Mark> marks_;
};

// One cycle of about 30 s; the track (the 32 s demo) stays between about 1 s and 25 s.
void Cycle(ScriptWriter& w, int n) {
    const double start = w.now();
    if (n % 2 == 0) {
        w.cue();
    } else {
        w.needle(216);  // 1 - 117/123: about 1.5 s into the track
    }
    w.ticks(150);
    w.line("slider pitch 4096");  // +4%
    w.ticks(150);
    w.line("slider fine_pitch -512");  // -0.5%
    w.ticks(90);
    w.line("slider pitch 0");
    w.line("slider fine_pitch 0");
    w.ticks(30);
    w.line("click reverse_play");
    w.ticks(90);
    w.line("click reverse_play");
    w.ticks(30);
    w.scratch();
    w.ticks(10);
    w.hold("nudge", 30);
    w.hold("twist", 30);
    w.ticks(10);
    w.line("key down down");  // the pitch keys move the slider 2, 4, 6, ... units a tick
    w.ticks(10);
    w.line("key up down");
    w.ticks(30);
    w.line("slider pitch 0");
    w.hold("start");  // the motor stops
    w.ticks(30);
    w.hold("start");  // and starts again
    const int left = static_cast<int>(std::lround((start + 909 * Tick - w.now()) / Tick));
    if (left > 0) w.ticks(left);
}

int Sign(long long v) {
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// Frames of the mixer's frequency glide: a new rate is reached linearly over this many
// output frames, so the frames consumed in that tick fall short by (new - old) * (G - 1) / 2.
constexpr double GlideFrames = 441;

struct PositionCheck {
    std::size_t ticksFollowed = 0;  // ticks that moved by the frames consumed (stops included)
    std::size_t rests = 0;          // ticks at rest or starting from rest
    std::size_t jumps = 0;          // cues and needle drops
    double worstError = 0;          // frames
};

// Follows the deck's position through the log: between two ticks it moves by exactly the
// frames its stream consumed at the rate set before them; a stop or a change of direction
// happens at the frame reached then; a start from rest starts where it rested; a cue or needle
// drop lands on its frame.
PositionCheck FollowPosition(const SessionLogContents& log, const ScriptWriter& w, double t0,
                             double frames) {
    PositionCheck check;
    const auto& ticks = log.ticks;
    std::size_t mark = 0;
    auto at = [&](std::size_t k) { return ticks[k].position * frames; };  // frames, exact
    double predicted = at(0);
    for (std::size_t k = 1; k < ticks.size(); ++k) {
        const TickState& now = ticks[k];
        const TickState& before = ticks[k - 1];
        const double p = at(k);
        if (mark < w.marks().size() && now.t > t0 + w.marks()[mark].t + 1e-6) {
            const ScriptWriter::Mark& m = w.marks()[mark++];
            const float fraction =
                m.jump == ScriptWriter::Jump::Cue ? static_cast<float>(now.cuePoint) : m.fraction;
            const auto byte = static_cast<long long>(frames * 4 * static_cast<double>(fraction));
            EXPECT_EQ(std::llround(p), (byte - byte % 4) / 4) << "the jump at t " << now.t;
            predicted = p;
            ++check.jumps;
            continue;
        }
        const long long r0 = before.rateHz;
        if (r0 == 0) {  // silent since the tick before: it starts (or stays) where it stood
            EXPECT_NEAR(p, at(k - 1), 1.0) << "t " << now.t;  // one frame at a file's end
            predicted = p;
            ++check.rests;
            continue;
        }
        const double n = static_cast<double>(FrameAt(now.t) - FrameAt(before.t));
        double consumed = n * std::abs(static_cast<double>(r0)) / DeviceRate;
        if (k >= 2 && Sign(ticks[k - 2].rateHz) == Sign(r0) && ticks[k - 2].rateHz != r0)
            consumed -= static_cast<double>(std::llabs(r0) - std::llabs(ticks[k - 2].rateHz)) /
                        DeviceRate * (GlideFrames - 1) / 2;
        predicted += Sign(r0) * consumed;
        const double error = std::abs(p - predicted);
        check.worstError = std::max(check.worstError, error);
        EXPECT_LE(error, 2.0) << "t " << now.t << ": at frame " << p << ", " << predicted
                              << " expected";
        if (error > 2.0) predicted = p;  // one report per fault
        ++check.ticksFollowed;
    }
    return check;
}

// The start of every session here: the demo track, the motor on, a cue about 1 s in.
ScriptWriter Opening() {
    ScriptWriter w;
    w.line(std::string("select codec ") + SessionCodec());
    w.line("drop " + Quoted(SourcePath("resources/demo.mp3")));
    w.hold("start");
    w.ticks(30);
    w.hold("set_cue");
    return w;
}

class HourOfPlay : public AcceptanceTest {};

TEST_F(HourOfPlay, AnHourOfPlayKeepsThePositionExactAndMemoryFlat) {
    const char* env = std::getenv("REZO77_LONGRUN_MINUTES");
    const double minutes = env != nullptr ? std::atof(env) : DefaultMinutes;
    const int cycles = std::max(3, static_cast<int>(std::ceil(minutes * 60 / (909 * Tick))));

    ScriptWriter w = Opening();
    std::size_t afterThree = 0;  // where the script's fourth cycle begins
    for (int n = 0; n < cycles; ++n) {
        if (n == 3) afterThree = w.script().size();
        Cycle(w, n);
    }
    w.line("close");

    // The memory all of it needs, from the same script closed after three cycles (the program
    // reads the whole script first, so the script's own memory is the same in both). This one
    // runs first: a child's peak counts the memory of the process that starts it, so the
    // hour's log is read only after both have run.
    std::string threeCycles = w.script();
    threeCycles.insert(afterThree, "close\n");
    const SessionResult first = session.run(threeCycles, {.render = false, .log = false});
    ASSERT_EQ(first.exitCode, 0) << first.stderrText;
    const SessionResult r = session.run(w.script(), {.render = false, .log = true});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_TRUE(r.log.badLines.empty());
    EXPECT_TRUE(r.log.boxes.empty());
    ASSERT_GT(r.log.ticks.size(), 100u);
    EXPECT_GE(r.log.ticks.back().t, cycles * 909 * Tick);

    const TickState& last = r.log.ticks.back();
    ASSERT_EQ(last.lengthSeconds, 32.0);
    // The script's clock starts when the window is active: the first tick's time tells it.
    const double t0 = r.log.ticks.front().t - Tick;
    const PositionCheck check = FollowPosition(r.log, w, t0, 32.0 * DeviceRate);
    std::printf(
        "%.1f min: %zu ticks followed, %zu at rest, %zu jumps, worst %.3f frames; peak RSS %ld "
        "KiB (%ld KiB after 3 cycles), %.1f s CPU\n",
        last.t / 60, check.ticksFollowed, check.rests, check.jumps, check.worstError, r.peakRssKiB,
        first.peakRssKiB, r.cpuSeconds);
    EXPECT_GT(check.ticksFollowed, r.log.ticks.size() * 8 / 10);
    EXPECT_EQ(check.jumps, w.marks().size());
    // The track never ran off either end once it played (the check would not hold there).
    std::size_t k = 0;
    while (k < r.log.ticks.size() && r.log.ticks[k].rateHz == 0) ++k;
    for (++k; k < r.log.ticks.size(); ++k) {
        const TickState& s = r.log.ticks[k];
        EXPECT_GT(s.position, 0.0) << "t " << s.t;
        EXPECT_LT(s.position, 0.95) << "t " << s.t;
        if (s.position <= 0.0 || s.position >= 0.95) break;
    }
    if (MemoryCounts) {
        // 100k ticks: a leak of 20 bytes a tick passes 2 MiB; less than that is the allocator's
        // own slack, which varies from run to run.
        EXPECT_LE(r.peakRssKiB, first.peakRssKiB + 2048) << "memory grew over the run";
    }
}

}  // namespace
}  // namespace acceptance
