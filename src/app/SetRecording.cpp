/*
 * Parses the --record option and drives the process's set recorder. start creates the file and
 * begins recording, and the destructor stops the recorder only if start succeeded.
 */
#include "app/SetRecording.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/sound/SetRecorder.h"

SetRecording::~SetRecording() {
    if (started_) sound::TheSetRecorder().stop();
}

bool SetRecording::takeOption(int& argc, char** argv) {
    int kept = 1;
    bool found = false;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // After a literal --, no argument is taken as --record; the -- itself stays in argv.
        if (options && arg == "--") options = false;
        if (!options || arg != "--record") {
            argv[kept++] = argv[i];
            continue;
        }
        // A second --record fails even with a valid value. The value is consumed even when it
        // begins with a dash; only an empty one is refused.
        if (found || i + 1 >= argc || argv[i + 1][0] == '\0') {
            std::fprintf(stderr, found ? "rezo77: --record is given twice\n"
                                       : "rezo77: --record needs a file name (OUT.wav)\n");
            return false;
        }
        found = true;
        path_ = argv[++i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return true;
}

int SetRecording::start() {
    // Calling start again after it has succeeded does nothing and returns 0.
    if (path_.empty() || started_) return 0;
    const int code = sound::TheSetRecorder().start(path_);
    if (code == EEXIST) {
        std::fprintf(stderr, "rezo77: %s exists; --record never overwrites a file\n",
                     path_.c_str());
        return 2;
    }
    if (code != 0) {
        std::fprintf(stderr, "rezo77: cannot record to %s: %s\n", path_.c_str(),
                     std::strerror(code));
        return 2;
    }
    started_ = true;
    return 0;
}
