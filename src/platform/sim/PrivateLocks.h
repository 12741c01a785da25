#pragma once
// A namespace of instance locks private to this process, standing in for the system's so
// that tests running side by side never see each other's locks. A test may hold a name in
// advance to play a copy of the program that is already running.
#include <set>
#include <string>

#include "platform/sys/InstanceLock.h"

namespace sim {

class PrivateLocks : public sys::LockSpace {
  public:
    sys::LockResult take(const std::string& name) override;
    // Holds the name as another running copy would.
    void holdElsewhere(const std::string& name) { held_.insert(name); }
    // The holder lets go: this process, or the copy holding the name has ended.
    void release(const std::string& name) override { held_.erase(name); }
    bool held(const std::string& name) const { return held_.count(name) != 0; }
    // Makes every take fail with neither Created nor AlreadyExists.
    void failAll(bool on) { failAll_ = on; }

  private:
    std::set<std::string> held_;
    bool failAll_ = false;
};

}  // namespace sim
