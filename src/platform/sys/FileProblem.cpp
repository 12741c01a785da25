/*
 * Opens the path read-only to learn why it cannot be read, then checks the open descriptor's type
 * to reject directories and anything that is not a regular file. An empty result means the file is
 * readable.
 */
#include "platform/sys/FileProblem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sys {

std::string FileProblem(const std::string& path) {
    // O_NONBLOCK keeps the open of a FIFO with no writer from waiting, and O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::strerror(errno);
    struct stat st {};
    std::string problem;
    // Checking the open descriptor rather than the path tests the very file that was opened.
    if (::fstat(fd, &st) != 0) {
        problem = std::strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        problem = std::strerror(EISDIR);
    } else if (!S_ISREG(st.st_mode)) {
        problem = "not a regular file";
    }
    ::close(fd);
    return problem;
}

}  // namespace sys
