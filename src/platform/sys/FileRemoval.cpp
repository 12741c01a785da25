#include "platform/sys/FileRemoval.h"

#include <unistd.h>

namespace sys {

bool RemoveFile(const std::string& path) {
    if (path.empty()) return false;
    // unlink refuses directories, as deleting a file should.
    return ::unlink(path.c_str()) == 0;
}

}  // namespace sys
