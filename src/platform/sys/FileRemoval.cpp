#include "platform/sys/FileRemoval.h"

#include <sys/stat.h>
#include <unistd.h>

namespace sys {

bool RemoveFile(const std::string& path) {
    if (path.empty()) return false;
    // unlink refuses directories, as deleting a file should.
    return ::unlink(path.c_str()) == 0;
}

bool RemoveOwnRegularFile(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return false;
    return ::unlink(path.c_str()) == 0;
}

}  // namespace sys
