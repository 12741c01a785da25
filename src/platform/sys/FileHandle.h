#pragma once
// A C file that closes itself.
#include <cstdio>
#include <memory>

namespace sys {

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f != nullptr) std::fclose(f);
    }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace sys
