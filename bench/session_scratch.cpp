// The hand on the record, through scripted sessions of the real program (rendered sound and
// logged state):
//   scratch_latency_ms  worst time from the tick that sees the hand to the sound: a press that
//                       stops the record to its first silent sample, a turn backwards of a held
//                       record to its first sample played backwards, plus the SDL device's
//                       buffer at its default size (256 frames, 5.8 ms; the manual output of a
//                       session has none).                                       goal <= 12
//   scratch_latency_from_hand_ms  the same from the moment the hand moves, which may be up to a
//                       tick before the tick that sees it (five moments within the period).
//                                                                                 no goal
//   scratch_position_error_frames  a hand swings the record forwards and back by the same
//                       angle 50 times, symmetrically about straight up; frames between where
//                       the deck stands at the end and where the hand took it.      goal <= 50
//   scratch_position_error_uneven_frames  the same swings from straight up to one side, so
//                       that each swing starts and ends at slightly different speeds (the
//                       cursor's whole pixels).                                      no goal
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "../tests/kit/ScriptedSession.h"
#include "platform/sound/OutputChoice.h"

using namespace acceptance;

namespace {

constexpr double Tick = 0.033;
constexpr double Pi = 3.14159265358979323846;
// The SDL device buffer at its default size.
constexpr double DeviceBufferMs = sound::DefaultBufferFrames / 44100.0 * 1000.0;
constexpr int Radius = 200;  // pixels from the centre, on the grooves
// A hand turning at 45 rpm: 0.75 turns a second, this much a tick.
const double StepAngle = 2 * Pi * 0.75 * Tick;

// Builds a script on the session's clock: actions happen 0.1 ms after the start-up (the
// window's activation reads the tick count once), then after the waits.
class Script {
  public:
    Script() : text_(std::string("select codec ") + SessionCodec() + "\n") {}
    void line(const std::string& s) { text_ += s + "\n"; }
    void waitUntil(double t) {
        if (t > now_ + 1e-9) text_ += "wait " + std::to_string(t - now_) + "\n";
        now_ = std::max(now_, t);
    }
    void waitTicks(int n) { waitUntil(now_ + n * Tick); }
    double now() const { return now_; }
    const std::string& text() const { return text_; }

  private:
    std::string text_;
    double now_ = 0.0001;
};

std::string At(double angle) {
    // Whole pixels, rounded away from the centre line alike on both sides, so that a path
    // mirrored about straight up is mirrored to the pixel.
    const long x = std::lround(Radius * std::sin(angle));
    const long y = std::lround(Radius * std::cos(angle));
    return std::to_string(230 + x) + " " + std::to_string(230 - y);
}

struct Latency {
    double stopMs = 0;  // from the hand's move
    double backwardsMs = 0;
    double fromTickMs = 0;  // the larger of the two, from the tick that acted on the move
    bool ok = false;
};

// The record plays at 45 rpm; at `phase` seconds past a tick the hand presses it still, and
// 0.3 s later (at the same phase) starts turning it backwards.
Latency MeasureLatency(double phase) {
    Latency l;
    ScriptedSession s("bench-scratch");
    Script w;
    w.line("drop " + Quoted(Fixture("stereo44-cbr128.mp3")));
    w.line("press start");
    w.waitTicks(1);
    w.line("release start");
    const double stopAt = 30 * Tick + phase;
    w.waitUntil(stopAt);
    w.line("mouse down " + At(0));
    const double turnAt = 40 * Tick + phase;
    w.waitUntil(turnAt);
    for (int k = 1; k <= 10; ++k) {
        w.line("mouse move " + At(-k * StepAngle));
        w.waitTicks(1);
    }
    w.line("mouse up");
    w.line("close");
    const SessionResult r = s.run(w.text());
    if (r.exitCode != 0 || !r.rendered) {
        std::fprintf(stderr, "session failed: %s\n", r.stderrText.c_str());
        return l;
    }
    // The first sample after the press from which the sound stays silent until the turn.
    const std::int64_t pressed = FrameAt(stopAt), turned = FrameAt(turnAt);
    std::int64_t silent = turned;
    while (silent > pressed && Peak(r.sound, silent - 1, silent) == 0) --silent;
    // The first sample after the turn that sounds; the deck must be playing backwards then.
    const std::int64_t sounding = FirstSound(r.sound, turned);
    const TickState* tick = r.log.tickAt(static_cast<double>(sounding) / DeviceRate - Tick);
    if (silent >= turned || sounding >= r.sound.frames() || tick == nullptr || tick->rateHz >= 0) {
        std::fprintf(stderr, "no silence or no backward sound at phase %.4f\n", phase);
        return l;
    }
    const TickState* stopTick = r.log.tickAt(stopAt + 1e-6);
    const TickState* turnTick = r.log.tickAt(turnAt + 1e-6);
    if (stopTick == nullptr || turnTick == nullptr) return l;
    l.stopMs = (static_cast<double>(silent) / DeviceRate - stopAt) * 1000;
    l.backwardsMs = (static_cast<double>(sounding) / DeviceRate - turnAt) * 1000;
    l.fromTickMs = std::max(static_cast<double>(silent) / DeviceRate - stopTick->t,
                            static_cast<double>(sounding) / DeviceRate - turnTick->t) *
                   1000;
    l.ok = true;
    return l;
}

// 50 swings of the hand between two angles, 8 ticks each way; returns the frames between where
// the deck stands after them and where the hand took the record (-1: the session failed).
double SwingError(double from, double to) {
    ScriptedSession s("bench-swing");
    Script w;
    w.line("drop " + Quoted(Fixture("stereo44-cbr128.mp3")));
    w.line("press start");
    w.waitTicks(1);
    w.line("release start");
    w.waitTicks(30);
    w.line("mouse down " + At(from));
    w.waitTicks(10);
    for (int swing = 0; swing < 50; ++swing) {
        for (int k = 1; k <= 8; ++k) {
            w.line("mouse move " + At(from + (to - from) * k / 8));
            w.waitTicks(1);
        }
        for (int k = 1; k <= 8; ++k) {
            w.line("mouse move " + At(to + (from - to) * k / 8));
            w.waitTicks(1);
        }
    }
    w.waitTicks(10);
    w.line("close");
    const SessionResult r = s.run(w.text(), {.render = false, .log = true});
    if (r.exitCode != 0) return -1;
    const auto& ticks = r.log.ticks;
    std::size_t i = 0;
    while (i < ticks.size() && ticks[i].rateHz == 0) ++i;  // the motor starts
    while (i < ticks.size() && ticks[i].rateHz != 0) ++i;  // the hand takes the record
    if (i >= ticks.size() || ticks.back().rateHz != 0) return -1;
    const double frames = ticks.back().lengthSeconds * DeviceRate;
    return std::abs(ticks.back().position - ticks[i].position) * frames;
}

}  // namespace

int main() {
    double worst = 0, worstFromTick = 0;
    for (double phase : {0.0, 0.008, 0.016, 0.024, 0.0329}) {
        const Latency l = MeasureLatency(phase);
        if (!l.ok) return 1;
        std::printf(
            "# hand at %4.1f ms past a tick: silent after %5.2f ms, backwards after %5.2f ms\n",
            phase * 1000, l.stopMs, l.backwardsMs);
        worst = std::max({worst, l.stopMs, l.backwardsMs});
        worstFromTick = std::max(worstFromTick, l.fromTickMs);
    }
    std::printf("figure scratch_latency_ms %.1f ms\n", worstFromTick + DeviceBufferMs);
    std::printf("figure scratch_latency_from_hand_ms %.1f ms\n", worst + DeviceBufferMs);

    const double half = 4 * StepAngle;
    const double even = SwingError(-half, half);
    const double uneven = SwingError(0, 2 * half);
    if (even < 0 || uneven < 0) {
        std::fprintf(stderr, "a swing session failed\n");
        return 1;
    }
    std::printf("figure scratch_position_error_frames %.0f frames\n", even);
    std::printf("figure scratch_position_error_uneven_frames %.0f frames\n", uneven);
    return 0;
}
