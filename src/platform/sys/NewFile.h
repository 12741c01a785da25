#pragma once
// Creating a file that nobody else can have planted: the temporary files live in a shared
// folder under fixed names, so a link or file already standing at the path is removed and
// the file is created anew, exclusively, without following links, readable only by us.
#include <cstdio>
#include <string>

namespace sys {

// Opens a new, empty file for binary writing (mode 0600); null when it cannot be created.
// A character device or a FIFO standing at the path is opened for writing as it is.
std::FILE* CreateNewFile(const std::string& path);

}  // namespace sys
