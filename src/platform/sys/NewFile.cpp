#include "platform/sys/NewFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/sys/DebugOutput.h"

namespace sys {

namespace {

std::FILE* Refuse(const std::string& path, int error) {
    OutputDebugText(("Cannot create " + path + ": " + std::strerror(error) + "\n").c_str());
    return nullptr;
}

}  // namespace

std::FILE* CreateNewFile(const std::string& path) {
    // unlink never follows a link and never opens what it removes. Another user's file in a
    // sticky folder (/tmp) refuses to go: then we refuse too.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Refuse(path, errno);
    // O_EXCL fails on anything that appears at the path between the unlink and here, a
    // dangling link included.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return Refuse(path, errno);
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        return Refuse(path, error);
    }
    return file;
}

}  // namespace sys
