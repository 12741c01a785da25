/*
 * Opens the named file without blocking and checks its kind and size through fstat on the same
 * descriptor. It then reads the file in 64 KiB chunks and checks the limit again as the text
 * grows. Any failure closes the file, empties the text and returns the reason.
 */
#include "base/SmallFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

std::string TooLong(std::size_t maxBytes, const std::string& what) {
    // maxBytes >> 20 rounds down to whole MiB, so a limit below 1 MiB reads as 0 MiB.
    return "longer than " + std::to_string(maxBytes >> 20) + " MiB, too long for a " + what;
}

}  // namespace

std::string ReadSmallFile(const std::string& path, std::size_t maxBytes, const std::string& what,
                          std::string& text) {
    text.clear();
    // O_NONBLOCK: opening a FIFO with no writer would wait for one; it is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return "cannot read the " + what + ": " + std::strerror(errno);
    struct stat st {};
    std::string why;
    if (::fstat(fd, &st) != 0) {
        why = "cannot read the " + what + ": " + std::strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        why = "a folder, not a " + what;
    } else if (!S_ISREG(st.st_mode)) {
        why = "not a regular file (a FIFO or a device is never read as a " + what + ")";
    } else if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        why = TooLong(maxBytes, what);
    }
    // Never much past the limit, even from a file that keeps growing.
    char buffer[64 * 1024];
    // The loop runs only while no reason has been found, so a failed check above skips reading
    // entirely.
    while (why.empty()) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = "cannot read the " + what + ": " + std::strerror(errno);
        } else if (n == 0) {
            break;
        } else {
            text.append(buffer, static_cast<std::size_t>(n));
            // Checking after each append stops the read once the text passes maxBytes, so it holds
            // at most one buffer more than the limit.
            if (text.size() > maxBytes) why = TooLong(maxBytes, what);
        }
    }
    ::close(fd);
    // On failure the caller never receives a partial text.
    if (!why.empty()) text.clear();
    return why;
}
