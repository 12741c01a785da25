// figure decoder_agreement_db: the lowest signal-to-noise ratio between the two drivers' PCM
// over the committed fixtures and the 5-minute MP3 (goal: at least 90 dB), and
// decoder_length_mismatches: how many of those files with a LAME/Xing header the two drivers
// decode to different lengths (goal: 0). Also decoder_vs_ffmpeg_cli_db: the libavcodec
// driver against the ffmpeg command line, which trims by the same header.
#include "decode_bench_support.h"

using namespace decodebench;

int main() {
    ScratchFolder folder;
    const std::string fixtures = std::string(REZO77_SOURCE_DIR) + "/tests/fixtures/";
    struct File {
        std::string path;
        bool hasXing;  // the two drivers must give the same length
        bool cli;      // the ffmpeg command line reads it and trims by its header
    };
    std::vector<File> files = {
        {fixtures + "stereo44-cbr128.mp3", true, true},
        {fixtures + "stereo48-vbr.mp3", true, true},
        {fixtures + "mono32-cbr64.mp3", true, true},
        {fixtures + "mono44-vbr-id3.mp3", true, true},
        {fixtures + "stereo44-noxing-id3.mp3", false, true},
        // CRC, bytes after the tag, junk, RIFF, free format: the command line keeps the
        // encoder delay of the middle three and cannot read free format.
        {fixtures + "stereo44-crc.mp3", true, true},
        {fixtures + "stereo44-tag-gap.mp3", true, false},
        {fixtures + "stereo44-junk.mp3", true, false},
        {fixtures + "stereo44-riff.wav", true, false},
        {fixtures + "stereo44-free.mp3", true, false},
    };
    const std::string longMp3 = folder.file("five-minutes.mp3");
    if (!MakeFiveMinuteMp3(folder, longMp3)) return 1;
    files.push_back({longMp3, true, true});

    const CodecDriverId mpg123 = DriverNamed("mpg123");
    const CodecDriverId ffmpeg = DriverNamed("FFmpeg");
    double lowest = 200.0, lowestCli = 200.0;
    int mismatches = 0;
    for (const File& file : files) {
        const std::string a = folder.file("a.pcm"), b = folder.file("b.pcm");
        const std::string cli = folder.file("cli.pcm");
        if (!Convert(file.path, a, mpg123) || !Convert(file.path, b, ffmpeg)) return 1;
        std::filesystem::remove(cli);
        if (file.cli &&
            !Run("ffmpeg -nostdin -v error -i '" + file.path + "' -f s16le -y '" + cli + "'"))
            return 1;
        const auto pa = ReadPcm(a), pb = ReadPcm(b), pc = ReadPcm(cli);
        const double snr = SnrDb(pa, pb), snrCli = SnrDb(pc, pb);
        lowest = std::min(lowest, snr);
        if (file.hasXing && pa.size() != pb.size()) ++mismatches;
        if (file.hasXing && file.cli)
            lowestCli = std::min(lowestCli, pc.size() == pb.size() ? snrCli : 0.0);
        std::fprintf(
            stderr,
            "%s: mpg123 %zu, libavcodec %zu, ffmpeg cli %zu samples; %.1f dB, cli %.1f dB\n",
            std::filesystem::path(file.path).filename().c_str(), pa.size(), pb.size(), pc.size(),
            snr, snrCli);
    }
    std::printf("figure decoder_agreement_db %.1f dB\n", lowest);
    std::printf("figure decoder_length_mismatches %d files\n", mismatches);
    std::printf("figure decoder_vs_ffmpeg_cli_db %.1f dB\n", lowestCli);
    return 0;
}
