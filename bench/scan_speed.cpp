// figure scan_speed_mib_per_s: how fast the header scanner searches a file that holds no
// frame sync (500 MB of zeros, which it must refuse), in MiB per second (goal: at least 500).
#include <fcntl.h>
#include <unistd.h>

#include "decode/ScanMp3Header.h"
#include "decode_bench_support.h"

using namespace decodebench;

int main() {
    ScratchFolder folder;
    const std::string zeros = folder.file("zeros.mp3");
    constexpr off_t Bytes = 500LL * 1000 * 1000;
    const int fd = ::open(zeros.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::ftruncate(fd, Bytes) != 0) return 1;  // a sparse file: zeros, no disk
    ::close(fd);

    sys::DebugCapture quiet;
    Mp3FrameInfo info;
    bool found = true;
    ScanMp3Header(zeros, info);  // once to warm the cache
    const double seconds = TimeOf([&] { found = ScanMp3Header(zeros, info); });
    if (found) return 1;
    std::fprintf(stderr, "500 MB of zeros refused in %.3f s\n", seconds);
    std::printf("figure scan_speed_mib_per_s %.0f MiB/s\n", Bytes / 1048576.0 / seconds);
    return 0;
}
