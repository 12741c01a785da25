#include "platform/sys/TempFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/sys/DebugOutput.h"

namespace sys {

namespace {

// Makes the folder (0700) or checks the one standing there: a real directory of ours, which
// is then closed to everyone else. False when it cannot be had.
bool OwnFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
    if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) return false;
    return true;
}

std::string UserFolderName() {
    return "rezo77-" + std::to_string(::geteuid());
}

std::string TmpBase() {
    auto tmpdir = EnvironmentValue("TMPDIR");
    if (tmpdir && !tmpdir->empty()) return *tmpdir;
    return "/tmp";
}

}  // namespace

std::optional<std::string> EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::string TempFolder() {
    if (auto temp = EnvironmentValue("TEMP")) return *temp;
    return PrivateTempFolder();
}

std::string PrivateTempFolderIn(const std::string& base) {
    std::string path = base;
    if (path.empty() || path.back() != PathSeparator) path += PathSeparator;
    path += UserFolderName();
    return OwnFolder(path) ? path : std::string();
}

std::string PrivateTempFolder() {
    auto runtime = EnvironmentValue("XDG_RUNTIME_DIR");
    if (runtime && !runtime->empty()) {
        std::string path = *runtime;
        if (path.back() != PathSeparator) path += PathSeparator;
        path += "rezo77";
        if (OwnFolder(path)) return path;
    }
    std::string folder = PrivateTempFolderIn(TmpBase());
    if (folder.empty()) folder = PrivateTempFolderIn("/tmp");
    if (!folder.empty()) return folder;
    // Someone else holds our name in /tmp: a fresh folder with a name nobody can guess.
    std::string pattern = "/tmp/" + UserFolderName() + "-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) {
        OutputProblemText(
            ("The usual temporary folder is not ours; using " + pattern + "\n").c_str());
        return pattern;
    }
    return "/tmp";
}

}  // namespace sys
