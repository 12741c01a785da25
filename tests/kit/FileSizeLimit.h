#pragma once
// A write failure on demand: files of this process may grow to a given size and no further
// while a FileSizeLimit lives (RLIMIT_FSIZE), so that the write that would pass it comes back
// short with EFBIG, as on a full disk, instead of raising SIGXFSZ.
#include <sys/resource.h>

#include <csignal>

namespace decodetest {

class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

  private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

}  // namespace decodetest
