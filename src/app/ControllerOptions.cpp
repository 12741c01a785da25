/*
 * Takes the controller options out of the command line and loads a mapping file into a
 * ControllerMap, reporting any failure on stderr.
 */
#include "app/ControllerOptions.h"

#include <cstdio>

// Compacts argv in place, keeping every other argument in order from slot 1. A repeated option
// keeps its last value. A failure returns before argc is changed.
bool TakeControllerOptions(int& argc, char** argv, ControllerOptions& options) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string* target = arg == "--controller"         ? &options.mapPath
                              : arg == "--learn-controller" ? &options.learnPath
                                                            : nullptr;
        if (target == nullptr) {
            argv[kept++] = argv[i];
            continue;
        }
        if (i + 1 >= argc || argv[i + 1][0] == '\0') {
            std::fprintf(stderr, "rezo77: %s needs a mapping file\n", arg.c_str());
            return false;
        }
        *target = argv[++i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return true;
}

bool LoadControllerMap(const std::string& path, ControllerMap& map) {
    const ControllerMapResult result = ReadControllerMap(path);
    if (!result.ok) {
        // An errorLine of 0 is printed without a line number, as path: error.
        if (result.errorLine == 0) {
            std::fprintf(stderr, "rezo77: %s: %s\n", path.c_str(), result.error.c_str());
        } else {
            std::fprintf(stderr, "rezo77: %s:%d: %s\n", path.c_str(), result.errorLine,
                         result.error.c_str());
        }
        return false;
    }
    map = result.map;
    return true;
}
