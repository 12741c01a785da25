#pragma once
// Where temporary files go, and the separator of paths.
#include <optional>
#include <string>

namespace sys {

constexpr char PathSeparator = '/';

// The value of an environment variable; none when it is not set.
std::optional<std::string> EnvironmentValue(const char* name);

// The temporary folder as the program names it: the value of TEMP when TEMP is set (an
// empty value means the current directory and is returned as ""), else PrivateTempFolder().
std::string TempFolder();

// A folder of the user's own for the temporary files, so that no other user can plant
// anything at their paths: $XDG_RUNTIME_DIR/rezo77, else rezo77-UID under TMPDIR (when set
// and not empty) or /tmp. It is made with mode 0700 when missing; one that exists must be a
// directory (not a link) owned by the user, and is closed to others. The first candidate
// that passes is returned; when none does, a new folder made by mkdtemp under /tmp.
std::string PrivateTempFolder();

// The same with only the rezo77-UID folder under base considered; "" when it does not pass.
std::string PrivateTempFolderIn(const std::string& base);

}  // namespace sys
