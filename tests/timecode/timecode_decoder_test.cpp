// The decoder on generated records of every format at 44.1 and 48 kHz: it follows the
// record's speed and place, finds a needle's new place, and never moves on noise or silence.
// (How fast it locks and settles is measured by bench/timecode_decoder.cpp; these cases leave
// it ample time and check what it says once it should have settled.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "timecode/TimecodeDecoder.h"
#include "kit/TimecodeRun.h"
#include "kit/TimecodeSignal.h"

namespace {

using namespace timecode_kit;
using timecode::TimecodeDecoder;
using timecode::TimecodeFormat;
using timecode::TimecodeFormats;

// Every case runs at both rates.
const double Rates[] = {44100.0, 48000.0};

// This pairs the generated truth with the decoder's reading at the end of each block, so readings
// index into signal by frame.
struct Decoded {
    GeneratedSignal signal;
    std::vector<BlockReading> readings;
};

// A fresh decoder is used for each call. The default blocks are 256 frames; the scratch test
// passes 128.
Decoded Decode(const SignalPlan& plan, std::size_t block = 256) {
    Decoded d{Generate(plan), {}};
    TimecodeDecoder decoder(*plan.format, plan.sampleRate);
    d.readings = ReadAll(decoder, d.signal, block);
    return d;
}

// This is the trace label. For example, "serato_2a at 48000 Hz, speed 1.000000" comes from
// std::to_string on the rate cut to int and on the double speed.
std::string Where(const TimecodeFormat& f, double rate, const std::string& what) {
    return std::string(f.name) + " at " + std::to_string(static_cast<int>(rate)) + " Hz, " + what;
}

// This gives the block's end in seconds; for example, end 22050 at 44100 Hz is 0.5 s.
double At(const BlockReading& r, double rate) {
    return static_cast<double>(r.end) / rate;
}

// Every block from `from` seconds on follows the truth (speed within `speedTolerance`,
// place within 20 ms when `withPlace`), and no block anywhere reports a wrong place.
void ExpectFollows(const Decoded& d, double rate, double from, double speedTolerance,
                   bool withPlace) {
    // Only the first three failing blocks are described, because failures++ is read before it
    // grows. Later failures still count, but only the first three add a message.
    int failures = 0;
    for (const BlockReading& r : d.readings) {
        // The truth is taken at the block's last frame, the moment the reading stands for.
        const std::size_t i = r.end - 1;
        // Place is checked at every block, even before from, but only while the true place is on
        // the record.
        if (r.reading.positionSeconds && d.signal.onRecord[i]) {
            EXPECT_NEAR(*r.reading.positionSeconds, d.signal.position[i], 0.02)
                << "a wrong place at " << At(r, rate) << " s";
        }
        if (At(r, rate) < from) continue;
        if (!Follows(r, d.signal, speedTolerance, withPlace ? 0.02 : 0.0) && failures++ < 3) {
            ADD_FAILURE() << "at " << At(r, rate) << " s: locked " << r.reading.locked << " pitch "
                          << r.reading.pitch << " (truth " << d.signal.speed[i] << ") place "
                          << (r.reading.positionSeconds ? *r.reading.positionSeconds : -1.0)
                          << " (truth " << d.signal.position[i] << ")";
        }
    }
}

// None of these speeds is zero, so the direction check below always expects +1 or -1.
TEST(TimecodeDecoder, SteadySpeedsFollowTheRecordAndItsPlace) {
    const double speeds[] = {1.0, 1.08, -1.0, 0.5, -1.5};
    for (const TimecodeFormat& f : TimecodeFormats()) {
        for (double rate : Rates) {
            for (double speed : speeds) {
                SCOPED_TRACE(Where(f, rate, "speed " + std::to_string(speed)));
                SignalPlan plan;
                plan.format = &f;
                plan.sampleRate = rate;
                plan.speed = speed;
                const Decoded d = Decode(plan);
                // After 0.3 s the speed must be within 1e-4 and the place within 20 ms.
                ExpectFollows(d, rate, 0.3, 1e-4, true);
                for (const BlockReading& r : d.readings) {
                    if (r.reading.locked) {
                        EXPECT_EQ(r.reading.direction, speed > 0 ? 1 : -1);
                    }
                }
            }
        }
    }
}

TEST(TimecodeDecoder, StepsAndReversalsSettleWithoutOvershoot) {
    struct Case {
        const char* what;
        double from, to;
        double settledBy;  // seconds after the change
        double ceiling;    // no reading above this after the change
    };
    // The ceilings work out to 1.0908 for both steps, 1.05 for -1 to +1, and 1.01 for +1 to -1.
    const Case cases[] = {
        {"step 1.0 to 1.08", 1.0, 1.08, 0.1, 1.08 * 1.01},
        {"step 1.08 to 1.0", 1.08, 1.0, 0.1, 1.08 * 1.01},
        {"reversal -1 to +1", -1.0, 1.0, 0.15, 1.05},
        {"reversal +1 to -1", 1.0, -1.0, 0.15, 1.0 * 1.01},
    };
    for (const TimecodeFormat& f : TimecodeFormats()) {
        for (double rate : Rates) {
            for (const Case& c : cases) {
                SCOPED_TRACE(Where(f, rate, c.what));
                SignalPlan plan;
                plan.format = &f;
                plan.sampleRate = rate;
                plan.speed = c.from;
                // The speed changes once, at 0.5 s.
                plan.changes = {{0.5, c.to}};
                const Decoded d = Decode(plan);
                // Settling is checked from 0.6 s for steps and from 0.65 s for reversals, and on
                // speed only.
                ExpectFollows(d, rate, 0.5 + c.settledBy, 1e-3, false);
                double high = -1e9;
                double low = 1e9;
                // The extremes are taken over locked blocks ending after the change, including the
                // ones before settledBy.
                for (const BlockReading& r : d.readings) {
                    if (At(r, rate) <= 0.5 || !r.reading.locked) continue;
                    high = std::max(high, r.reading.pitch);
                    low = std::min(low, r.reading.pitch);
                }
                EXPECT_LT(high, c.ceiling);
                // The floor is 1.05 times the larger speed magnitude, negated: -1.05 for the
                // reversals and -1.134 for the steps.
                EXPECT_GT(low, -std::max(std::fabs(c.from), std::fabs(c.to)) * 1.05);
            }
        }
    }
}

// A hand swings the record back and forth through standstill: the deck stays locked, follows
// the speed, never reports a wrong place, and knows the place when the hand lets go.
TEST(TimecodeDecoder, AScratchKeepsTheLockAndThePlace) {
    struct Case {
        const char* what;
        double centre, depth, hz;
    };
    const Case cases[] = {
        {"wide and slow", 1.0, 2.5, 3.0},
        {"short and quick", 0.0, 2.0, 8.0},
        {"only backwards", -1.0, 0.8, 4.0},
    };
    for (const TimecodeFormat& f : TimecodeFormats()) {
        for (double rate : Rates) {
            for (const Case& c : cases) {
                SCOPED_TRACE(Where(f, rate, c.what));
                SignalPlan plan;
                plan.format = &f;
                plan.sampleRate = rate;
                plan.seconds = 2.0;
                // The scratch runs from 0.5 s for 1.0 s, and the change pushed after it returns
                // the record to speed 1.0 at 1.5 s.
                plan.changes = Scratch(0.5, 1.0, c.centre, c.depth, c.hz);
                plan.changes.push_back({1.5, 1.0, 0.0});
                // Blocks of 128 frames give finer readings while the speed swings quickly.
                const Decoded d = Decode(plan, 128);
                double error = 0.0;
                int blocks = 0;
                for (const BlockReading& r : d.readings) {
                    const double t = At(r, rate);
                    // Every block during the scratch must be locked, and its mean absolute pitch
                    // error must stay under 0.1.
                    if (t > 0.5 && t < 1.5) {
                        ASSERT_TRUE(r.reading.locked) << "at " << t << " s";
                        error += std::fabs(r.reading.pitch - d.signal.speed[r.end - 1]);
                        ++blocks;
                    }
                }
                EXPECT_LT(error / blocks, 0.1);
                // From 1.6 s, 0.1 s after the hand lets go, both speed and place must be right
                // again.
                ExpectFollows(d, rate, 1.6, 1e-3, true);
            }
        }
    }
}

TEST(TimecodeDecoder, ANeedleDropFindsTheNewPlace) {
    struct Case {
        const char* what;
        NeedleDrop drop;
        double wow;
        double snrDb;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"forward jump", {0.5, 300.00037, 0.0}, 0.0, inf},
        {"backward jump", {0.5, 12.50021, 0.0}, 0.0, inf},
        {"a whole number of cycles back", {0.5, 59.99, 0.0}, 0.0, inf},
        {"lifted 100 ms", {0.5, 250.00029, 0.1}, 0.0, inf},
        {"jump with 0.2 % wow", {0.5, 300.00037, 0.0}, 0.002, inf},
        {"lifted, with wow and 30 dB of noise", {0.5, 100.00011, 0.05}, 0.002, 30.0},
    };
    for (const TimecodeFormat& f : TimecodeFormats()) {
        for (double rate : Rates) {
            for (const Case& c : cases) {
                SCOPED_TRACE(Where(f, rate, c.what));
                SignalPlan plan;
                plan.format = &f;
                plan.sampleRate = rate;
                plan.seconds = 1.2;
                plan.wowDepth = c.wow;
                plan.snrDb = c.snrDb;
                plan.drops = {c.drop};
                const Decoded d = Decode(plan);
                // Right before the drop, and from 0.3 s after the needle lands.
                bool before = false;
                for (const BlockReading& r : d.readings) {
                    if (At(r, rate) > 0.45 && At(r, rate) < 0.5) {
                        // before keeps the result of the last block ending between 0.45 and 0.5 s,
                        // the final reading before the drop.
                        before = Follows(r, d.signal, 1e-3, 0.02);
                    }
                }
                EXPECT_TRUE(before);
                // For example, "lifted 100 ms" lands at 0.5 + 0.1 = 0.6 s, so full following is
                // required from 0.9 s.
                const double landed = c.drop.atSeconds + c.drop.liftSeconds;
                for (const BlockReading& r : d.readings) {
                    const double t = At(r, rate);
                    // The old place may show until the new groove says otherwise, not longer.
                    const std::optional<double>& place = r.reading.positionSeconds;
                    // Only blocks ending in the 20 ms after the drop may still report the old
                    // place.
                    if (place && d.signal.onRecord[r.end - 1] &&
                        (t < c.drop.atSeconds || t > c.drop.atSeconds + 0.02)) {
                        ASSERT_NEAR(*place, d.signal.position[r.end - 1], 0.02) << "at " << t;
                    }
                    if (t < landed + 0.3) continue;
                    // Speed is held to 1e-2 here, looser than elsewhere, since these cases include
                    // wow and noise.
                    ASSERT_TRUE(Follows(r, d.signal, 1e-2, 0.02)) << "at " << t << " s";
                }
            }
        }
    }
}

TEST(TimecodeDecoder, NoiseOrSilenceAloneNeverMoves) {
    struct Case {
        const char* what;
        Source source;
        double level;
    };
    const Case cases[] = {
        {"silence", Source::Silence, 0.0},
        {"faint white noise", Source::NoiseOnly, 0.003},
        {"white noise", Source::NoiseOnly, 0.1},
        {"loud white noise", Source::NoiseOnly, 0.7},
        {"the same noise on both channels", Source::MonoNoise, 0.2},
        {"mains hum", Source::Hum, 0.3},
    };
    for (const TimecodeFormat& f : TimecodeFormats()) {
        for (double rate : Rates) {
            for (const Case& c : cases) {
                SCOPED_TRACE(Where(f, rate, c.what));
                SignalPlan plan;
                plan.format = &f;
                plan.sampleRate = rate;
                plan.seconds = 3.0;
                plan.source = c.source;
                plan.level = c.level;
                const Decoded d = Decode(plan);
                // Every block, from the first on, must report nothing: not locked, and exactly
                // zero pitch, direction and quality, with no place.
                for (const BlockReading& r : d.readings) {
                    ASSERT_FALSE(r.reading.locked) << "at " << At(r, rate) << " s";
                    ASSERT_EQ(r.reading.pitch, 0.0);
                    ASSERT_EQ(r.reading.direction, 0);
                    ASSERT_EQ(r.reading.quality, 0.0f);
                    ASSERT_FALSE(r.reading.positionSeconds.has_value());
                }
            }
        }
    }
}

// The needle leaves the record (to silence or to noise), or a hand stops it: the deck stops.
TEST(TimecodeDecoder, ALiftedOrHeldRecordStopsTheDeck) {
    for (const TimecodeFormat& f : TimecodeFormats()) {
        for (double rate : Rates) {
            SignalPlan plan;
            plan.format = &f;
            plan.sampleRate = rate;
            plan.seconds = 0.5;
            const GeneratedSignal playing = Generate(plan);
            for (Source after : {Source::Silence, Source::NoiseOnly}) {
                SCOPED_TRACE(Where(f, rate, after == Source::Silence ? "to silence" : "to noise"));
                SignalPlan tail = plan;
                tail.seconds = 1.0;
                tail.source = after;
                tail.level = 0.1;
                // The tail copies plan, so format and rate match; its level 0.1 applies to the
                // silence or noise that follows.
                const GeneratedSignal rest = Generate(tail);
                TimecodeDecoder decoder(f, rate);
                // The same decoder reads both signals in turn, so the tail continues straight on
                // from a locked state.
                const auto first = ReadAll(decoder, playing);
                EXPECT_TRUE(first.back().reading.locked);
                const auto second = ReadAll(decoder, rest);
                for (const BlockReading& r : second) {
                    // r.end counts frames of the tail, so only its first 20 ms may still show a
                    // lock.
                    if (static_cast<double>(r.end) / rate < 0.02) continue;
                    ASSERT_FALSE(r.reading.locked) << "at " << r.end / rate << " s after";
                }
            }
            SCOPED_TRACE(Where(f, rate, "held still and let go"));
            SignalPlan held = plan;
            held.seconds = 1.6;
            // The record stops at 0.5 s and is let go at 1.0 s.
            held.changes = {{0.5, 0.0, 0.1}, {1.0, 1.0, 0.1}};
            const Decoded d = Decode(held);
            for (const BlockReading& r : d.readings) {
                const double t = At(r, rate);
                // While held, the pitch must read below 0.01, leaving time after the stop at 0.5 s
                // for the change to take effect.
                if (t > 0.65 && t < 1.0) {
                    ASSERT_LT(std::fabs(r.reading.pitch), 0.01) << "at " << t << " s";
                }
                // 0.35 s after being let go, speed and place must be followed again.
                if (t > 1.35) {
                    ASSERT_TRUE(Follows(r, d.signal, 1e-3, 0.02)) << "at " << t << " s";
                }
            }
        }
    }
}

TEST(TimecodeDecoder, TwentyDecibelsOfNoiseStillReadsTheRecord) {
    for (const TimecodeFormat& f : TimecodeFormats()) {
        for (double rate : Rates) {
            for (std::uint32_t seed : {1u, 2u, 3u}) {
                SCOPED_TRACE(Where(f, rate, "noise seed " + std::to_string(seed)));
                SignalPlan plan;
                plan.format = &f;
                plan.sampleRate = rate;
                plan.seconds = 1.5;
                plan.snrDb = 20.0;
                plan.noiseSeed = seed;
                const Decoded d = Decode(plan);
                // With 20 dB of noise the speed tolerance loosens to 1e-2, but the place must
                // still be within 20 ms from 0.5 s.
                ExpectFollows(d, rate, 0.5, 1e-2, true);
            }
        }
    }
}

// The quality says how clean the carrier is: near 1 when clean, lower with every step of noise.
TEST(TimecodeDecoder, QualityFallsAsNoiseRises) {
    // The levels run from clean to noisiest, so each mean must fall below the one before.
    const double snrs[] = {std::numeric_limits<double>::infinity(), 30.0, 20.0, 10.0};
    for (const TimecodeFormat& f : TimecodeFormats()) {
        SCOPED_TRACE(f.name);
        // previous starts at 1.0; the clean case is held to above 0.99 instead, and then becomes
        // the first bar to beat.
        double previous = 1.0;
        for (double snr : snrs) {
            SignalPlan plan;
            plan.format = &f;
            plan.snrDb = snr;
            const Decoded d = Decode(plan);
            double sum = 0.0;
            int n = 0;
            for (const BlockReading& r : d.readings) {
                if (At(r, plan.sampleRate) < 0.3) continue;
                sum += r.reading.quality;
                ++n;
            }
            const double mean = sum / n;
            if (std::isinf(snr)) {
                EXPECT_GT(mean, 0.99);
            } else {
                EXPECT_LT(mean, previous) << snr << " dB";
            }
            previous = mean;
        }
    }
}

// Past the readable end the place is gone but the speed is still read; so before the start.
TEST(TimecodeDecoder, OutsideTheReadableGrooveOnlyTheSpeedIsRead) {
    for (const TimecodeFormat& f : TimecodeFormats()) {
        const double rate = 48000.0;
        // This is the readable groove's length in seconds, from its cycle count and cycle rate.
        const double end = f.readableCycles / f.cyclesPerSecond;
        struct Case {
            const char* what;
            double start, speed, boundary;
        };
        // Each case starts 0.4 s short of a boundary and crosses it at unit speed.
        const Case cases[] = {{"over the end", end - 0.4, 1.0, end},
                              {"back over the start", 0.4, -1.0, 0.0}};
        for (const Case& c : cases) {
            SCOPED_TRACE(Where(f, rate, c.what));
            SignalPlan plan;
            plan.format = &f;
            plan.sampleRate = rate;
            plan.startSeconds = c.start;
            plan.speed = c.speed;
            const Decoded d = Decode(plan);
            bool placed = false;
            for (const BlockReading& r : d.readings) {
                const double truth = d.signal.position[r.end - 1];
                // beyond is positive once the true place has passed the boundary in the direction
                // of travel; for example, forward with truth end + 0.05 gives 0.05.
                const double beyond = c.speed > 0 ? truth - c.boundary : c.boundary - truth;
                if (At(r, rate) < 0.3) continue;
                EXPECT_TRUE(r.reading.locked);
                EXPECT_NEAR(r.reading.pitch, c.speed, 1e-3);
                // The 10 ms on either side of the boundary is left unchecked.
                if (beyond < -0.01) {
                    EXPECT_TRUE(Follows(r, d.signal, 1e-3, 0.02)) << "at " << truth;
                    placed = true;
                }
                if (beyond > 0.01) {
                    EXPECT_FALSE(r.reading.positionSeconds) << "at " << truth;
                }
            }
            // Some block between 0.3 s and the boundary must have carried a correct place.
            EXPECT_TRUE(placed);
        }
    }
}

TEST(TimecodeDecoder, LevelsFromFaintToFullScaleAndBothSampleTypes) {
    struct Case {
        const char* what;
        double level;
        bool reads;
    };
    const Case cases[] = {
        {"full scale", 0.99, true},
        {"-40 dBFS", 0.01, true},
        {"under the floor", 0.0008, false},
    };
    for (const TimecodeFormat& f : TimecodeFormats()) {
        const double rate = 44100.0;
        for (const Case& c : cases) {
            SCOPED_TRACE(Where(f, rate, c.what));
            SignalPlan plan;
            plan.format = &f;
            plan.sampleRate = rate;
            plan.level = c.level;
            const Decoded d = Decode(plan);
            if (c.reads) {
                ExpectFollows(d, rate, 0.3, 1e-4, true);
            } else {
                for (const BlockReading& r : d.readings) ASSERT_FALSE(r.reading.locked);
            }
            // The same signal as 16-bit samples reads the same.
            std::vector<std::int16_t> pcm(d.signal.frames.size());
            for (std::size_t i = 0; i < pcm.size(); ++i) {
                // lround rounds to the nearest 16-bit value, not truncating toward zero.
                pcm[i] = static_cast<std::int16_t>(std::lround(d.signal.frames[i] * 32767.0));
            }
            TimecodeDecoder decoder(f, rate);
            std::size_t from = 0;
            // The 16-bit copy is fed in exactly the float run's blocks, so the two are compared
            // reading for reading.
            for (const BlockReading& want : d.readings) {
                const auto& got = decoder.process(pcm.data() + 2 * from, want.end - from);
                from = want.end;
                if (At(want, rate) < 0.3) continue;
                ASSERT_EQ(got.locked, want.reading.locked) << "at " << At(want, rate);
                // Pitch must agree to 1e-4 and place to 1 ms.
                ASSERT_NEAR(got.pitch, want.reading.pitch, 1e-4);
                ASSERT_EQ(got.positionSeconds.has_value(), want.reading.positionSeconds.has_value())
                    << "at " << At(want, rate);
                if (got.positionSeconds) {
                    ASSERT_NEAR(*got.positionSeconds, *want.reading.positionSeconds, 1e-3);
                }
            }
        }
    }
}

// An overdriven input clips every peak flat: the code is gone but the speed is still read.
TEST(TimecodeDecoder, AClippedSignalStillGivesTheSpeed) {
    for (const TimecodeFormat& f : TimecodeFormats()) {
        SCOPED_TRACE(f.name);
        SignalPlan plan;
        plan.format = &f;
        // A level of 4.0 clamped to ±1 flattens most of each wave; the check is on speed only,
        // within 1e-3.
        plan.level = 4.0;
        Decoded d{Generate(plan), {}};
        for (float& x : d.signal.frames) x = std::clamp(x, -1.0f, 1.0f);
        TimecodeDecoder decoder(f, plan.sampleRate);
        d.readings = ReadAll(decoder, d.signal);
        ExpectFollows(d, plan.sampleRate, 0.3, 1e-3, false);
    }
}

// Samples that are not numbers (a broken driver) count as silence, and reading goes on after.
TEST(TimecodeDecoder, SamplesThatAreNotNumbersPassLikeSilence) {
    for (const TimecodeFormat& f : TimecodeFormats()) {
        SCOPED_TRACE(f.name);
        SignalPlan plan;
        plan.format = &f;
        plan.seconds = 1.5;
        Decoded d{Generate(plan), {}};
        // This spoils frames 22050 to 22099 on both channels, cycling NaN, +infinity and -infinity
        // by sample index.
        for (std::size_t i = 2 * 22050; i < 2 * 22100; ++i) {
            d.signal.frames[i] = i % 3 == 0   ? std::numeric_limits<float>::quiet_NaN()
                                 : i % 3 == 1 ? std::numeric_limits<float>::infinity()
                                              : -std::numeric_limits<float>::infinity();
        }
        TimecodeDecoder decoder(f, plan.sampleRate);
        d.readings = ReadAll(decoder, d.signal);
        // From 0.9 s the speed must be within 1e-4 and the place right again.
        ExpectFollows(d, plan.sampleRate, 0.9, 1e-4, true);
    }
}

TEST(TimecodeDecoder, ResetForgetsTheRecord) {
    // The format is looked up by name, and the result is dereferenced without a check.
    const TimecodeFormat& f = *timecode::FindTimecodeFormat("serato_2a");
    SignalPlan plan;
    plan.format = &f;
    plan.seconds = 0.5;
    const GeneratedSignal s = Generate(plan);
    TimecodeDecoder decoder(f, plan.sampleRate);
    EXPECT_TRUE(ReadAll(decoder, s).back().reading.locked);
    decoder.reset();
    EXPECT_FALSE(decoder.reading().locked);
    // 512 floats are 256 stereo frames of silence.
    const std::vector<float> quiet(512, 0.0f);
    EXPECT_FALSE(decoder.process(quiet.data(), 256).locked);
    // And it reads a record again from scratch.
    const auto again = ReadAll(decoder, s);
    // Read from scratch, the same signal must end with both speed and place right.
    EXPECT_TRUE(Follows(again.back(), s, 1e-4, 0.02));
}

}  // namespace
