#include "platform/sys/TempFolder.h"

#include <cstdlib>

namespace sys {

std::optional<std::string> EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::string TempFolder() {
    if (auto temp = EnvironmentValue("TEMP")) return *temp;
    return FallbackTempFolder();
}

std::string FallbackTempFolder() {
    auto tmpdir = EnvironmentValue("TMPDIR");
    if (tmpdir && !tmpdir->empty()) return *tmpdir;
    return "/tmp";
}

}  // namespace sys
