#pragma once
// Deleting a file by path.
#include <string>

namespace sys {

// Removes the file (never a directory); true when it was removed, false when it was missing
// or could not be removed.
bool RemoveFile(const std::string& path);

// Removes the file only when it is a regular file (not a link, a FIFO or a device) owned by
// this user; true when it was removed.
bool RemoveOwnRegularFile(const std::string& path);

}  // namespace sys
