/*
 * Loads the --controller mapping, printing a refusal as FILE:LINE: why, or as FILE: why when the
 * reason concerns the whole file.
 */
#include "controller/ControllerOptions.h"

#include <cstdio>

bool LoadControllerMap(const std::string& path, ControllerMap& map) {
    const ControllerMapResult result = ReadControllerMap(path);
    if (!result.ok) {
        if (result.errorLine == 0) {
            std::fprintf(stderr, "rezo77: %s: %s\n", path.c_str(), result.error.c_str());
        } else {
            std::fprintf(stderr, "rezo77: %s:%d: %s\n", path.c_str(), result.errorLine,
                         result.error.c_str());
        }
        return false;
    }
    // map is changed only on success.
    map = result.map;
    return true;
}
