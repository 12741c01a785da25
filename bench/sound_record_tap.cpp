// What recording the set costs the audio thread: a minute of sound handed to the recorder in
// blocks of 512 frames, as the SDL output does, while its writer fills a file in the temporary
// folder. Prints the tap's time per second of sound (percent of one core) and its longest call.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound/SetRecorder.h"

namespace {

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

}  // namespace

int main() {
    constexpr std::size_t Rate = 44100, Seconds = 60, Block = 512;
    const char* tmp = std::getenv("TMPDIR");
    const std::string path = std::string(tmp != nullptr ? tmp : "/tmp") + "/rezo77-bench-record-" +
                             std::to_string(::getpid()) + ".wav";
    sound::SetRecorder recorder;
    if (recorder.start(path) != 0) return 1;
    std::vector<std::int16_t> block(Block * 2);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::int16_t>(i * 37);

    double cpu = 0.0, longest = 0.0;
    std::size_t pushed = 0;
    while (pushed < Rate * Seconds) {
        // Faster than real time, but never more than half a ring ahead of the writer.
        while (pushed - recorder.written() > sound::SetRecorder::RingFrames / 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const double t0 = ThreadCpuSeconds();
        recorder.take(block.data(), Block);
        const double spent = ThreadCpuSeconds() - t0;
        cpu += spent;
        longest = std::max(longest, spent);
        pushed += Block;
    }
    recorder.stop();
    std::remove(path.c_str());
    std::printf("figure record_tap_cpu_percent %.4f %%\n", 100.0 * cpu / Seconds);
    std::printf("figure record_tap_longest_us %.1f us\n", longest * 1e6);
    std::printf("figure record_dropped_frames %llu frames\n",
                static_cast<unsigned long long>(recorder.dropped()));
    return recorder.dropped() == 0 ? 0 : 1;
}
