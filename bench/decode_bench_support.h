#pragma once
// Shared by the decoder benchmarks: a scratch folder, the 5-minute stereo 44.1 kHz test MP3
// made on the spot with sox and lame (never committed), timing, and PCM comparison.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "decode/CodecList.h"
#include "decode/ConvertMp3ToPcm.h"
#include "kit/ScratchFolder.h"
#include "platform/sys/DebugOutput.h"
#include "platform/ui/MessageBox.h"

namespace decodebench {

using ::ScratchFolder;

inline bool Run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// Five minutes of stereo 44.1 kHz sound (sweeps over pink noise, different in the two ears)
// encoded by lame at 192 kbit/s CBR with its info header. False when sox or lame fail.
inline bool MakeFiveMinuteMp3(const ScratchFolder& folder, const std::string& mp3) {
    const std::string wav = folder.file("five-minutes.wav");
    return Run("sox -R -n -r 44100 -c 2 -b 16 '" + wav +
               "' synth 300 sine 60:6000 sine 90:9000 synth pinknoise mix gain -10") &&
           Run("lame --quiet -b 192 '" + wav + "' '" + mp3 + "'") && std::filesystem::remove(wav);
}

inline double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

template <typename Work>
double TimeOf(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return Seconds(std::chrono::steady_clock::now() - start);
}

inline CodecDriverId DriverNamed(const std::string& part) {
    CodecList list(WaveFormatMpegLayer3);
    list.enumerate();
    for (std::uint32_t i = 0; i < list.count(); ++i) {
        const CodecEntry* e = list.at(i);
        if (e->shortName && e->shortName->find(part) != std::string::npos) return e->driverId;
    }
    return 0;
}

// Converts quietly; false on any message box.
inline bool Convert(const std::string& mp3, const std::string& pcm, CodecDriverId driver) {
    bool quiet = true;
    auto previous = ui::SetMessageBoxHandler(
        [&quiet](const std::string&, const std::string& text, unsigned, bool) {
            std::fprintf(stderr, "%s", text.c_str());
            quiet = false;
        });
    sys::DebugCapture debug;
    Mp3FrameInfo info;
    const bool ok = ConvertMp3ToPcm(mp3, pcm, driver, info, false, nullptr, nullptr);
    ui::SetMessageBoxHandler(std::move(previous));
    return ok && quiet;
}

inline std::vector<std::int16_t> ReadPcm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::copy_n(bytes.data(), samples.size() * 2, reinterpret_cast<char*>(samples.data()));
    return samples;
}

// Signal-to-noise ratio in dB of b against a over their common length (200 when equal).
inline double SnrDb(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b) {
    double signal = 0, noise = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        signal += double(a[i]) * a[i];
        const double d = double(a[i]) - b[i];
        noise += d * d;
    }
    if (noise == 0) return 200.0;
    return 10 * std::log10(signal / noise);
}

}  // namespace decodebench
