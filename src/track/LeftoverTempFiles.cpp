#include "track/LeftoverTempFiles.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

#include "platform/sys/FileRemoval.h"
#include "platform/sys/InstanceLock.h"
#include "platform/sys/TempFolder.h"

namespace {

std::string Format(const char* pattern, std::uint32_t n) {
    char name[32];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

// The number in a temporary file's name; false for any other name.
bool TempFileNumber(const std::string& name, std::uint32_t& n) {
    unsigned long long value = 0;
    char kind = 0;
    int end = 0;
    if (std::sscanf(name.c_str(), "REZO77%c%llu.TMP%n", &kind, &value, &end) != 2) return false;
    if ((kind != 'F' && kind != 'R') || value > 0xFFFFFFFFull) return false;
    n = static_cast<std::uint32_t>(value);
    // Exactly the name the program makes for n: no sign, no leading zero, nothing after.
    return static_cast<std::size_t>(end) == name.size() &&
           Format("REZO77F%u.TMP", n).size() == name.size();
}

}  // namespace

int RemoveLeftoverTempFiles(const std::string& folder, std::uint32_t ownNumber) {
    std::set<std::uint32_t> numbers;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, error), end;
         !error && it != end; it.increment(error)) {
        std::uint32_t n = 0;
        if (TempFileNumber(it->path().filename().string(), n)) numbers.insert(n);
    }
    const std::string prefix = folder.empty() || folder.back() == sys::PathSeparator
                                   ? folder
                                   : folder + sys::PathSeparator;
    int removed = 0;
    for (std::uint32_t n : numbers) {
        const std::string lock = Format("REZO77F%u.TMP", n);
        // Holding the number while its files go keeps a copy starting meanwhile off them.
        const bool free = n != ownNumber && sys::TakeInstanceLock(lock) == sys::LockResult::Created;
        if (n != ownNumber && !free) continue;
        for (const char* pattern : {"REZO77F%u.TMP", "REZO77R%u.TMP"}) {
            if (sys::RemoveOwnRegularFile(prefix + Format(pattern, n))) ++removed;
        }
        if (free) sys::ReleaseInstanceLock(lock);
    }
    return removed;
}
