#pragma once
// Creating a file that nobody else can have planted: the temporary files may live in a shared
// folder under fixed names, so what stands at the path (our own old file, a link, a FIFO) is
// removed and the file is created anew, exclusively, without following links, readable only
// by us. Anything else at the path (a device, a socket, a folder, another user's file) is
// refused with its reason and left as it is: a run as root must never replace a device
// named as an output. Nothing standing at the path is ever opened, so nothing can make the
// creation wait.
#include <cstdint>
#include <cstdio>
#include <string>

namespace sys {

// Opens a new, empty regular file for binary writing (mode 0600); null when it cannot be
// created, after writing the path and the reason to the debug output.
std::FILE* CreateNewFile(const std::string& path);

// While one exists (tests only; not nested), CreateNewFile creates nothing and hands out a
// writer that counts what is written and keeps none of it: a track of hours is converted
// without gigabytes of disk and without naming a device as its output.
class DiscardedNewFiles {
  public:
    DiscardedNewFiles();
    ~DiscardedNewFiles();
    DiscardedNewFiles(const DiscardedNewFiles&) = delete;
    DiscardedNewFiles& operator=(const DiscardedNewFiles&) = delete;

    // Bytes written to the writers handed out so far, and how many were handed out.
    std::uint64_t bytes() const;
    int files() const;

    struct State;

  private:
    State* state_;
};

}  // namespace sys
