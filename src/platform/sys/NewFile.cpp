#include "platform/sys/NewFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace sys {

std::FILE* CreateNewFile(const std::string& path) {
    int fd = -1;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
        // A device or a pipe (/dev/null, a FIFO a reader waits on) is written, never replaced.
        fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    } else {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) return nullptr;
        // O_EXCL fails on anything that appears at the path between the unlink and here, a
        // dangling link included.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) ::close(fd);
    return file;
}

}  // namespace sys
