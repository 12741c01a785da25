#pragma once
// Creating a file that nobody else can have planted: the temporary files may live in a shared
// folder under fixed names, so whatever stands at the path (our own old file, a link, a FIFO,
// a device, another user's file) is removed and the file is created anew, exclusively,
// without following links, readable only by us. What cannot be removed is refused; nothing
// standing at the path is ever opened, so nothing can make the creation wait.
#include <cstdio>
#include <string>

namespace sys {

// Opens a new, empty regular file for binary writing (mode 0600); null when it cannot be
// created, after writing the path and the system's reason to the debug output.
std::FILE* CreateNewFile(const std::string& path);

}  // namespace sys
