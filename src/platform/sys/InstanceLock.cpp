#include "platform/sys/InstanceLock.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <map>

namespace sys {

namespace {

LockSpace* gSpace = nullptr;
std::map<std::string, int> gHeld;  // name -> the socket holding it

// Binds a socket to the abstract name "\0rezo77/<name>" and keeps it open until released
// (the instance number's own lock never is). Close-on-exec keeps children from inheriting it.
LockResult TakeAbstractName(const std::string& name) {
    const std::string abstractName = "rezo77/" + name;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (abstractName.size() + 1 > sizeof(address.sun_path)) return LockResult::Failed;
    address.sun_path[0] = '\0';
    std::memcpy(address.sun_path + 1, abstractName.data(), abstractName.size());
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + abstractName.size());

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return LockResult::Failed;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
        gHeld[name] = fd;
        return LockResult::Created;
    }
    const int error = errno;
    ::close(fd);
    return error == EADDRINUSE ? LockResult::AlreadyExists : LockResult::Failed;
}

}  // namespace

LockResult TakeInstanceLock(const std::string& name) {
    if (gSpace != nullptr) return gSpace->take(name);
    return TakeAbstractName(name);
}

void ReleaseInstanceLock(const std::string& name) {
    if (gSpace != nullptr) return gSpace->release(name);
    const auto it = gHeld.find(name);
    if (it == gHeld.end()) return;
    ::close(it->second);
    gHeld.erase(it);
}

LockSpace* SetLockSpace(LockSpace* space) {
    LockSpace* previous = gSpace;
    gSpace = space;
    return previous;
}

}  // namespace sys
