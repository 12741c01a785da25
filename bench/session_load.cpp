// Loading a 5-minute stereo 44.1 kHz MP3 in a scripted session of the real program (drop, one
// tick, close), against FFmpeg decoding the same file to nowhere, in the same run:
//   load_time_ratio  session wall time / ffmpeg wall time (medians of 5)   goal <= 1.5
//   load_peak_mib    the session's peak resident memory                    goal < 80
// The MP3 is made here from synthesized sound (sox) by a real encoder (lame).
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "../tests/kit/ScriptedSession.h"

using acceptance::ScriptedSession;
using acceptance::SessionResult;

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool Ran(const SessionResult& r, const char* what) {
    if (r.exitCode == 0) return true;
    std::fprintf(stderr, "%s failed (exit %d, signal %d): %s\n", what, r.exitCode, r.signal,
                 r.stderrText.c_str());
    return false;
}

}  // namespace

int main() {
    ScriptedSession work("bench-load");
    const std::string wav = (work.folder() / "source.wav").string();
    const std::string mp3 = (work.folder() / "five minutes.mp3").string();
    // Two sweeps and a slow tremolo, different in each ear, 300 s; then lame at 192 kbit/s.
    if (!Ran(work.spawn({"sox",  "-R",       "-n",      "-r",    "44100", "-c",   "2",
                         "-b",   "16",       wav,       "synth", "300",   "sine", "110:1760",
                         "sine", "165:2640", "tremolo", "0.5",   "40",    "gain", "-6"}),
             "sox") ||
        !Ran(work.spawn({"lame", "--quiet", "-b", "192", wav, mp3}), "lame"))
        return 1;

    std::vector<double> session, ffmpeg;
    long peakKiB = 0;
    double cpu = 0;
    for (int run = 0; run < 5; ++run) {
        const SessionResult s =
            work.run("drop " + acceptance::Quoted(mp3) + "\nwait 0.033\nclose\n",
                     {.render = false, .log = true});
        if (!Ran(s, "the session")) return 1;
        if (s.log.ticks.empty() || s.log.ticks.back().lengthSeconds < 299) {
            std::fprintf(stderr, "the session did not load the track\n");
            return 1;
        }
        session.push_back(s.wallSeconds);
        peakKiB = std::max(peakKiB, s.peakRssKiB);
        cpu += s.cpuSeconds / 5;
        const SessionResult f =
            work.spawn({"ffmpeg", "-v", "error", "-i", mp3, "-f", "s16le", "-y", "/dev/null"});
        if (!Ran(f, "ffmpeg")) return 1;
        ffmpeg.push_back(f.wallSeconds);
    }
    struct rusage self {};
    getrusage(RUSAGE_SELF, &self);
    std::printf("# session %.3f s (%.3f s CPU), ffmpeg %.3f s; this process peaks at %.1f MiB\n",
                Median(session), cpu, Median(ffmpeg), self.ru_maxrss / 1024.0);
    std::printf("figure load_time_ratio %.2f ratio\n", Median(session) / Median(ffmpeg));
    std::printf("figure load_peak_mib %.1f MiB\n", peakKiB / 1024.0);
    return 0;
}
