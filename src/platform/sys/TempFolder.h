#pragma once
// Where temporary files go, and the separator of paths.
#include <optional>
#include <string>

namespace sys {

constexpr char PathSeparator = '/';

// The value of an environment variable; none when it is not set.
std::optional<std::string> EnvironmentValue(const char* name);

// The temporary folder as the program names it: the value of TEMP when TEMP is set (an
// empty value means the current directory and is returned as ""), else FallbackTempFolder().
std::string TempFolder();

// TMPDIR when it is set and not empty, else "/tmp".
std::string FallbackTempFolder();

}  // namespace sys
