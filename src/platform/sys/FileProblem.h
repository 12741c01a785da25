#pragma once
// Why a file the user named cannot be read, in the system's words.
#include <string>

namespace sys {

// "" when path names a regular file this process can open for reading; else the system's
// reason ("No such file or directory", "Permission denied", "Is a directory", ...), or "not a
// regular file" for a device, a pipe or a socket. Never blocks (a FIFO is opened
// non-blocking and not read).
std::string FileProblem(const std::string& path);

}  // namespace sys
