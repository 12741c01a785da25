#pragma once
// Deleting a file by path.
#include <string>

namespace sys {

// Removes the file (never a directory); true when it was removed, false when it was missing
// or could not be removed.
bool RemoveFile(const std::string& path);

}  // namespace sys
