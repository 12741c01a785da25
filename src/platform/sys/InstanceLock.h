#pragma once
// Locks by name that tell concurrently running copies of the program apart. A lock once
// taken is held until the process ends, when the kernel releases it (also after a crash).
//
// The names live in the abstract Unix socket namespace, which is machine-wide: two users
// running the program at once get different names, so their temporary files never meet even
// in a shared /tmp. Tests install a private namespace instead. UI thread only.
#include <string>

namespace sys {

enum class LockResult {
    Created,        // the name was free and is now held by this process
    AlreadyExists,  // someone (this process included) holds the name
    Failed,         // the lock could not be made for another reason
};

// Takes the named lock for the rest of the process's life (or until released).
LockResult TakeInstanceLock(const std::string& name);

// Lets go of a lock this process took (a look at a number nobody held); nothing otherwise.
void ReleaseInstanceLock(const std::string& name);

// A namespace of names standing in for the system's.
class LockSpace {
  public:
    virtual ~LockSpace() = default;
    virtual LockResult take(const std::string& name) = 0;
    virtual void release(const std::string& name) = 0;
};

// Installs a namespace (nullptr restores the system's); returns the previous one. The caller
// keeps ownership.
LockSpace* SetLockSpace(LockSpace* space);

}  // namespace sys
