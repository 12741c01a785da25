// The timecode decoder on generated records, at 44.1 and 48 kHz, over all five formats, read
// in blocks of 256 frames (a JACK period); each figure is the worst case.
//   timecode_lock_ms              from the signal's start, and from a needle drop (also with
//                                 0.2 % wow), until speed is within 1 % and the place within
//                                 20 ms for good                                  goal <= 50
//   timecode_pitch_error_percent  steady speed error per block at 1.0, 1.08 and -1 goal <= 0.01
//   timecode_step_settle_ms       a step 1.0 -> 1.08 until within 0.1 % for good  goal <= 60
//   timecode_step_overshoot_percent  beyond 1.08 after the step                   goal < 1
//   timecode_reversal_settle_ms   -1 -> +1 at once until within 0.1 % for good    goal <= 100
//   timecode_reversal_peak        highest speed read after the reversal           goal < 1.05
//   timecode_noisy_lock_ms        20 dB signal to noise, place locked for good    goal <= 300
//   timecode_noise_moves          blocks locked on noise alone or silence         goal 0
//   timecode_scratch_pitch_error  a hand swinging the record between -1.5 and 3.5 three
//                                 times a second: mean speed error per block        no goal
//   timecode_scratch_unlocked_blocks  blocks not locked during that scratch       goal 0
//   timecode_table_build_ms       building the position table, largest format     no goal
//   timecode_table_mib            its memory, largest format                      no goal
//   timecode_decode_cpu_percent   one core's time to decode a real-time stream    no goal
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "kit/TimecodeRun.h"

namespace {

using namespace timecode_kit;
using timecode::TimecodeDecoder;
using timecode::TimecodeFormat;

constexpr std::size_t Block = 256;
const double Rates[] = {44100.0, 48000.0};

struct Worst {
    double value = 0.0;
    std::string where;
    void take(double v, const TimecodeFormat& f, double rate, const char* what) {
        if (v > value || where.empty()) {
            value = v;
            where = std::string(f.name) + " " + std::to_string(static_cast<int>(rate)) + " " + what;
        }
    }
};

std::vector<BlockReading> Decode(const TimecodeFormat& f, double rate, const GeneratedSignal& s) {
    TimecodeDecoder decoder(f, rate);
    return ReadAll(decoder, s, Block);
}

// A settle time in ms, or a large number when it never settles.
double Ms(double seconds) {
    return seconds < 0.0 ? 1e9 : 1000.0 * seconds;
}

}  // namespace

int main() {
    Worst lock, pitch, step, overshoot, reversal, peak, noisy, moves, build, table;
    Worst scratchError, scratchUnlocked;
    double cpuSeconds = 0.0, audioSeconds = 0.0;
    for (const TimecodeFormat& f : timecode::TimecodeFormats()) {
        for (double rate : Rates) {
            const auto t0 = std::chrono::steady_clock::now();
            TimecodeDecoder probe(f, rate);
            build.take(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count(),
                f, rate, "");
            table.take(probe.tableBytes() / 1048576.0, f, rate, "");

            SignalPlan base;
            base.format = &f;
            base.sampleRate = rate;
            base.seconds = 1.0;

            // From the start, at three speeds; the steady error after 0.3 s.
            for (double speed : {1.0, 1.08, -1.0}) {
                SignalPlan plan = base;
                plan.speed = speed;
                const GeneratedSignal s = Generate(plan);
                TimecodeDecoder decoder(f, rate);
                const auto c0 = std::chrono::steady_clock::now();
                const auto r = ReadAll(decoder, s, Block);
                cpuSeconds +=
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - c0).count();
                audioSeconds += plan.seconds;
                lock.take(Ms(SettleSeconds(r, s, rate, 0, s.count(), 0.01, 0.02)), f, rate,
                          speed > 0 ? "start" : "start reversed");
                double worst = 0.0;
                for (const BlockReading& b : r) {
                    if (b.end < 0.3 * rate) continue;
                    const double e = b.reading.locked
                                         ? std::fabs(b.reading.pitch / s.speed[b.end - 1] - 1.0)
                                         : 1.0;
                    worst = std::max(worst, e);
                }
                pitch.take(100.0 * worst, f, rate,
                           speed == 1.0 ? "1.0"
                           : speed > 0  ? "1.08"
                                        : "-1");
            }
            // Needle drops, with and without wow.
            for (double wow : {0.0, 0.002}) {
                SignalPlan plan = base;
                plan.seconds = 1.2;
                plan.wowDepth = wow;
                plan.drops = {{0.5, 300.00037, 0.0}};
                const GeneratedSignal s = Generate(plan);
                const auto r = Decode(f, rate, s);
                const std::size_t at = static_cast<std::size_t>(0.5 * rate);
                lock.take(Ms(SettleSeconds(r, s, rate, at, s.count(), 0.01, 0.02)), f, rate,
                          wow > 0 ? "drop with wow" : "drop");
                plan.drops = {{0.5, 200.00041, 0.1}};  // lifted for 100 ms
                const GeneratedSignal lifted = Generate(plan);
                const auto rl = Decode(f, rate, lifted);
                const std::size_t landed = static_cast<std::size_t>(0.6 * rate);
                lock.take(Ms(SettleSeconds(rl, lifted, rate, landed, lifted.count(), 0.01, 0.02)),
                          f, rate, wow > 0 ? "lifted drop with wow" : "lifted drop");
            }
            // Step 1.0 -> 1.08.
            {
                SignalPlan plan = base;
                plan.changes = {{0.5, 1.08}};
                const GeneratedSignal s = Generate(plan);
                const auto r = Decode(f, rate, s);
                const std::size_t at = static_cast<std::size_t>(0.5 * rate);
                step.take(Ms(SettleSeconds(r, s, rate, at, s.count(), 0.001, 0.0)), f, rate, "");
                double high = 0.0;
                for (const BlockReading& b : r) {
                    if (b.end > at && b.reading.locked) high = std::max(high, b.reading.pitch);
                }
                overshoot.take(std::max(0.0, 100.0 * (high / 1.08 - 1.0)), f, rate, "");
            }
            // Reversal -1 -> +1 at once.
            {
                SignalPlan plan = base;
                plan.speed = -1.0;
                plan.changes = {{0.5, 1.0}};
                const GeneratedSignal s = Generate(plan);
                const auto r = Decode(f, rate, s);
                const std::size_t at = static_cast<std::size_t>(0.5 * rate);
                reversal.take(Ms(SettleSeconds(r, s, rate, at, s.count(), 0.001, 0.0)), f, rate,
                              "");
                double high = 0.0;
                for (const BlockReading& b : r) {
                    if (b.end > at && b.reading.locked) high = std::max(high, b.reading.pitch);
                }
                peak.take(high, f, rate, "");
            }
            // 20 dB of noise, over a few noise seeds.
            for (std::uint32_t seed = 1; seed <= 4; ++seed) {
                SignalPlan plan = base;
                plan.snrDb = 20.0;
                plan.noiseSeed = seed;
                const GeneratedSignal s = Generate(plan);
                const auto r = Decode(f, rate, s);
                noisy.take(Ms(SettleSeconds(r, s, rate, 0, s.count(), 0.01, 0.02)), f, rate, "");
            }
            // A scratch.
            {
                SignalPlan plan = base;
                plan.seconds = 1.6;
                plan.changes = Scratch(0.5, 1.0, 1.0, 2.5, 3.0);
                const GeneratedSignal s = Generate(plan);
                const auto r = Decode(f, rate, s);
                double error = 0.0, unlocked = 0.0;
                int blocks = 0;
                for (const BlockReading& b : r) {
                    const double t = static_cast<double>(b.end) / rate;
                    if (t <= 0.5 || t >= 1.5) continue;
                    ++blocks;
                    if (!b.reading.locked) unlocked += 1.0;
                    error += std::fabs(b.reading.pitch - s.speed[b.end - 1]);
                }
                scratchError.take(error / blocks, f, rate, "");
                scratchUnlocked.take(unlocked, f, rate, "");
            }
            // Noise alone and silence: any locked block is a move.
            for (Source source : {Source::NoiseOnly, Source::Silence}) {
                SignalPlan plan = base;
                plan.source = source;
                plan.seconds = 5.0;
                plan.level = 0.3;
                const GeneratedSignal s = Generate(plan);
                const auto r = Decode(f, rate, s);
                double locked = 0.0;
                for (const BlockReading& b : r) locked += b.reading.locked ? 1.0 : 0.0;
                moves.take(locked, f, rate, source == Source::NoiseOnly ? "noise" : "silence");
            }
        }
    }
    auto show = [](const char* name, const Worst& w, const char* unit, const char* fmt) {
        std::printf("figure %s ", name);
        std::printf(fmt, w.value);
        std::printf(" %s\n", unit);
        std::fprintf(stderr, "  %s worst at %s\n", name, w.where.c_str());
    };
    show("timecode_lock_ms", lock, "ms", "%.1f");
    show("timecode_pitch_error_percent", pitch, "%", "%.5f");
    show("timecode_step_settle_ms", step, "ms", "%.1f");
    show("timecode_step_overshoot_percent", overshoot, "%", "%.3f");
    show("timecode_reversal_settle_ms", reversal, "ms", "%.1f");
    show("timecode_reversal_peak", peak, "ratio", "%.4f");
    show("timecode_noisy_lock_ms", noisy, "ms", "%.1f");
    show("timecode_noise_moves", moves, "blocks", "%.0f");
    show("timecode_scratch_pitch_error", scratchError, "speed", "%.4f");
    show("timecode_scratch_unlocked_blocks", scratchUnlocked, "blocks", "%.0f");
    show("timecode_table_build_ms", build, "ms", "%.1f");
    show("timecode_table_mib", table, "MiB", "%.1f");
    std::printf("figure timecode_decode_cpu_percent %.3f %%\n", 100.0 * cpuSeconds / audioSeconds);
    return 0;
}
