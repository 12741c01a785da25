#include "platform/sys/NewFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/sys/DebugOutput.h"

namespace sys {

struct DiscardedNewFiles::State {
    std::atomic<std::uint64_t> bytes{0};
    std::atomic<int> files{0};
};

namespace {

std::atomic<DiscardedNewFiles::State*> gDiscarded{nullptr};

std::FILE* Refuse(const std::string& path, const std::string& reason) {
    OutputProblemText(("Cannot create " + path + ": " + reason + "\n").c_str());
    return nullptr;
}

// Why what stands at the path (as lstat saw it) must stay; "" when it may be replaced.
std::string Untouchable(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
    if (S_ISCHR(st.st_mode)) return "a character device stands there";
    if (S_ISBLK(st.st_mode)) return "a block device stands there";
    if (S_ISSOCK(st.st_mode)) return "a socket stands there";
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode) && !S_ISFIFO(st.st_mode)) {
        return "something other than a file stands there";
    }
    if (st.st_uid != ::geteuid()) return "another user's file stands there";
    return "";
}

ssize_t DiscardWrite(void* cookie, const char*, size_t size) {
    static_cast<DiscardedNewFiles::State*>(cookie)->bytes += size;
    return static_cast<ssize_t>(size);
}

std::FILE* DiscardingWriter(DiscardedNewFiles::State* state) {
    cookie_io_functions_t io{};
    io.write = DiscardWrite;
    ++state->files;
    return ::fopencookie(state, "wb", io);
}

}  // namespace

std::FILE* CreateNewFile(const std::string& path) {
    if (DiscardedNewFiles::State* discarded = gDiscarded.load()) return DiscardingWriter(discarded);
    // lstat and unlink never follow a link and never open what they look at.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        const std::string why = Untouchable(st);
        if (!why.empty()) return Refuse(path, why);
        // Another user's file in a sticky folder (/tmp) refuses to go: then we refuse too.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return Refuse(path, std::strerror(errno));
    } else if (errno != ENOENT) {
        return Refuse(path, std::strerror(errno));
    }
    // O_EXCL fails on anything that appears at the path between the unlink and here, a
    // dangling link included.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return Refuse(path, std::strerror(errno));
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        return Refuse(path, std::strerror(error));
    }
    return file;
}

DiscardedNewFiles::DiscardedNewFiles() : state_(new State) {
    gDiscarded = state_;
}

DiscardedNewFiles::~DiscardedNewFiles() {
    State* expected = state_;
    gDiscarded.compare_exchange_strong(expected, nullptr);
    delete state_;
}

std::uint64_t DiscardedNewFiles::bytes() const {
    return state_->bytes;
}

int DiscardedNewFiles::files() const {
    return state_->files;
}

}  // namespace sys
