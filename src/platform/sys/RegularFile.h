#pragma once
// Opening a file that the user names for reading: only a regular file is opened. The open
// itself never blocks (a FIFO without a writer, a device), and anything that is not a regular
// file (a directory, /dev/zero, a FIFO, a socket) is refused before a byte is read, so that a
// track can never be an endless or a blocking stream.
#include <cstdio>
#include <string>

namespace sys {

// Opens path for binary reading ("rb") when it names a regular file (links followed); null
// otherwise, with errno set (EISDIR for a directory, EINVAL for anything else not regular).
std::FILE* OpenRegularFile(const std::string& path);

}  // namespace sys
