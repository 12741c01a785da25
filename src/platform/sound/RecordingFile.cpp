#include "platform/sound/RecordingFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>

#include "platform/sound/WavHeader.h"

namespace sound {

namespace {

static_assert(std::endian::native == std::endian::little,
              "samples are written as the host holds them");

constexpr std::uint16_t Channels = 2;

// The rate of the device that plays (any thread reads it; the output that opens sets it).
std::atomic<std::uint32_t> gRate{44100};

// The 44-byte header of the recording with `dataBytes` bytes of sound, at the playing rate.
void MakeHeader(unsigned char* h, std::uint32_t dataBytes) {
    MakeWavHeader(h, Channels, gRate.load(std::memory_order_relaxed), dataBytes);
}

// Writes all of [data, data + bytes) at the end of the file; the bytes that did get written
// are added to *written either way. Returns 0 or the errno.
int WriteAll(int fd, const unsigned char* data, std::size_t bytes, std::uint64_t* written) {
    while (bytes > 0) {
        const ssize_t n = ::write(fd, data, bytes);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC;
        *written += static_cast<std::uint64_t>(n);
        data += n;
        bytes -= static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace

void SetRecordingRate(std::uint32_t rate) {
    if (rate != 0) gRate.store(rate, std::memory_order_relaxed);
}

std::uint32_t RecordingRate() {
    return gRate.load(std::memory_order_relaxed);
}

RecordingFile::~RecordingFile() {
    close();
}

int RecordingFile::create(const std::string& path) {
    // O_EXCL: an existing file, or a link standing at the path, is never opened.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    const int code = adopt(fd);
    if (code != 0) {
        close();
        ::unlink(path.c_str());
    }
    return code;
}

int RecordingFile::adopt(int fd) {
    fd_ = fd;
    error_ = 0;
    dataBytes_ = 0;
    unsigned char header[WavHeaderBytes];
    MakeHeader(header, 0);
    std::uint64_t written = 0;
    const int code = WriteAll(fd_, header, sizeof header, &written);
    if (code != 0) fail(code);
    return code;
}

bool RecordingFile::append(const std::int16_t* samples, std::size_t frames) {
    if (fd_ < 0 || error_ != 0) return false;
    const std::uint64_t room = limit_ > dataBytes_ ? (limit_ - dataBytes_) / 4 : 0;
    const std::size_t fit = static_cast<std::size_t>(std::min<std::uint64_t>(frames, room));
    const int code =
        WriteAll(fd_, reinterpret_cast<const unsigned char*>(samples), fit * 4, &dataBytes_);
    if (code != 0) return fail(code);
    if (fit < frames) return fail(EFBIG);
    return true;
}

bool RecordingFile::refreshHeader() {
    if (fd_ < 0) return false;
    unsigned char header[WavHeaderBytes];
    MakeHeader(header, static_cast<std::uint32_t>(frames() * 4));
    // One write of the whole header: a kill never leaves half of the new sizes on disk.
    const ssize_t n = ::pwrite(fd_, header, sizeof header, 0);
    if (n == static_cast<ssize_t>(sizeof header)) return true;
    return fail(n < 0 ? errno : ENOSPC);
}

bool RecordingFile::sync() {
    if (fd_ < 0) return false;
    if (::fdatasync(fd_) == 0 || errno == EINVAL || errno == EROFS)
        return true;  // EINVAL: a device
    return fail(errno);
}

void RecordingFile::close() {
    if (fd_ < 0) return;
    const int keep = error_;
    refreshHeader();
    ::fdatasync(fd_);
    ::close(fd_);
    fd_ = -1;
    error_ = keep != 0 ? keep : error_;
}

bool RecordingFile::fail(int code) {
    if (error_ == 0) error_ = code;
    return false;
}

}  // namespace sound
