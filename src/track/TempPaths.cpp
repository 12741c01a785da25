#include "track/TempPaths.h"

#include <cstdio>

#include "platform/sys/DebugOutput.h"
#include "platform/sys/InstanceLock.h"
#include "platform/sys/TempFolder.h"
#include "track/LeftoverTempFiles.h"

std::uint32_t instanceNumber = 0;
std::string forwardTempPath;
std::string reversedTempPath;

namespace {

std::string Format(const char* pattern, std::uint32_t n) {
    char name[32];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

// folder + name, with a separator unless the folder is empty or already ends in one.
std::string InFolder(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == sys::PathSeparator) return folder + name;
    return folder + sys::PathSeparator + name;
}

}  // namespace

std::uint32_t BuildTempPaths() {
    // A name that is taken moves on to the next number; anything else (taken now, or no lock
    // to be had at all) ends the search.
    std::uint32_t n = 0;
    while (sys::TakeInstanceLock(Format("REZO77F%u.TMP", n)) == sys::LockResult::AlreadyExists) {
        ++n;
    }
    instanceNumber = n;

    const std::string forwardName = Format("REZO77F%u.TMP", n);
    const std::string reversedName = Format("REZO77R%u.TMP", n);
    std::string folder = sys::TempFolder();
    forwardTempPath = InFolder(folder, forwardName);
    reversedTempPath = InFolder(folder, reversedName);
    if (forwardTempPath.size() > MaxTempPathLength || reversedTempPath.size() > MaxTempPathLength) {
        // A path that long would not fit the program's path buffers: use a folder that fits.
        folder = sys::PrivateTempFolder();
        forwardTempPath = InFolder(folder, forwardName);
        reversedTempPath = InFolder(folder, reversedName);
        if (forwardTempPath.size() > MaxTempPathLength) {
            folder = sys::PrivateTempFolderIn("/tmp");
            if (folder.empty()) folder = "/tmp";
            forwardTempPath = InFolder(folder, forwardName);
            reversedTempPath = InFolder(folder, reversedName);
        }
        const std::string note =
            "TEMP is too long for the temporary file names; using " + folder + "\n";
        sys::OutputProblemText(note.c_str());
    }

    RemoveLeftoverTempFiles(folder, n);

    sys::OutputDebugText("Using temporary files:\n");
    sys::OutputDebugText(forwardTempPath.c_str());
    sys::OutputDebugText("\n");
    sys::OutputDebugText(reversedTempPath.c_str());
    sys::OutputDebugText("\n");
    return n;
}
