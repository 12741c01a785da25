// A timecode record pressed to files, for the tests that play it into the program:
//   rezo77-timecode-press FORMAT RATE SECONDS START SPEED [drop AT TO LIFT]...
//                         [change AT SPEED RAMP]... OUT
// writes OUT.f32 (the signal: interleaved left, right, 32-bit floats at RATE) and OUT.truth
// (per frame, 32-bit floats: the record's speed, 1.0 = 33 1/3 rpm, and the needle's place
// in seconds, NaN while the needle is up). Exits 1 with the reason on bad arguments.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "TimecodeSignal.h"
#include "timecode/TimecodeFormat.h"

namespace {

int Fail(const char* why) {
    std::fprintf(stderr, "rezo77-timecode-press: %s\n", why);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7)
        return Fail(
            "usage: FORMAT RATE SECONDS START SPEED [drop AT TO LIFT]... "
            "[change AT SPEED RAMP]... OUT");
    timecode_kit::SignalPlan plan;
    plan.format = timecode::FindTimecodeFormat(argv[1]);
    if (plan.format == nullptr) return Fail("no such format");
    plan.sampleRate = std::atof(argv[2]);
    plan.seconds = std::atof(argv[3]);
    plan.startSeconds = std::atof(argv[4]);
    plan.speed = std::atof(argv[5]);
    int i = 6;
    for (; i + 4 < argc; i += 4) {
        const std::string kind = argv[i];
        const double a = std::atof(argv[i + 1]), b = std::atof(argv[i + 2]),
                     c = std::atof(argv[i + 3]);
        if (kind == "drop") {
            plan.drops.push_back({a, b, c});
        } else if (kind == "change") {
            plan.changes.push_back({a, b, c});
        } else {
            return Fail("drop or change expected");
        }
    }
    if (i != argc - 1) return Fail("the arguments do not end with OUT");
    const std::string out = argv[argc - 1];
    const timecode_kit::GeneratedSignal signal = timecode_kit::Generate(plan);
    std::FILE* f = std::fopen((out + ".f32").c_str(), "wb");
    if (f == nullptr) return Fail("cannot write the signal");
    std::fwrite(signal.frames.data(), sizeof(float), signal.frames.size(), f);
    std::fclose(f);
    std::vector<float> truth(2 * signal.count());
    for (std::size_t k = 0; k < signal.count(); ++k) {
        truth[2 * k] = static_cast<float>(signal.speed[k]);
        truth[2 * k + 1] = static_cast<float>(signal.position[k]);
    }
    f = std::fopen((out + ".truth").c_str(), "wb");
    if (f == nullptr) return Fail("cannot write the truth");
    std::fwrite(truth.data(), sizeof(float), truth.size(), f);
    std::fclose(f);
    return 0;
}
