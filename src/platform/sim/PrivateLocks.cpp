/*
 * Grants each name to one holder at a time, from a set kept in this process.
 */
#include "platform/sim/PrivateLocks.h"

namespace sim {

sys::LockResult PrivateLocks::take(const std::string& name) {
    if (failAll_) return sys::LockResult::Failed;
    // Insertion fails for a name already held, by take or holdElsewhere.
    if (!held_.insert(name).second) return sys::LockResult::AlreadyExists;
    return sys::LockResult::Created;
}

}  // namespace sim
