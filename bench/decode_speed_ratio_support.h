#pragma once
// The speed benchmark of one driver: ConvertMp3ToPcm on the 5-minute MP3 against
// `ffmpeg -i FILE -f s16le -y /dev/null` on the same file in the same run, best of five
// alternating runs each. The conversion writes its PCM file into the scratch folder, as the
// program does (it replaces whatever stands at its output path, so never a device).
#include "decode_bench_support.h"

namespace decodebench {

inline int SpeedRatioMain(const char* driverName, const char* figure) {
    ScratchFolder folder;
    const std::string mp3 = folder.file("five-minutes.mp3");
    if (!MakeFiveMinuteMp3(folder, mp3)) {
        std::fprintf(stderr, "%s: cannot make the test MP3 (sox, lame)\n", figure);
        return 1;
    }
    const std::string pcm = folder.file("five-minutes.pcm");
    const CodecDriverId driver = DriverNamed(driverName);
    if (driver == 0) return 1;
    const std::string ffmpeg = "ffmpeg -nostdin -v error -i '" + mp3 + "' -f s16le -y /dev/null";
    double ours = 1e9, theirs = 1e9;
    for (int run = 0; run < 5; ++run) {
        bool ok = true;
        theirs = std::min(theirs, TimeOf([&] { ok = Run(ffmpeg); }));
        if (!ok) return 1;
        ours = std::min(ours, TimeOf([&] { ok = Convert(mp3, pcm, driver); }));
        if (!ok) return 1;
    }
    std::printf("figure %s %.3f ratio\n", figure, ours / theirs);
    std::fprintf(stderr, "%s: ConvertMp3ToPcm %.3f s, ffmpeg %.3f s\n", figure, ours, theirs);
    return 0;
}

}  // namespace decodebench
