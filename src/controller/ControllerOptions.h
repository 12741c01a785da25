#pragma once
// The command line's controller options:
//   --controller MAPFILE         play the deck with a MIDI controller mapped by MAPFILE
//   --learn-controller MAPFILE   write MAPFILE from the controller at hand, by a dialogue
#include <string>

#include "controller/ControllerMap.h"

struct ControllerOptions {
    std::string mapPath;    // --controller; empty: no controller
    std::string learnPath;  // --learn-controller; empty: not asked
};

// Reads a mapping file; false, with "rezo77: FILE:LINE: why" on stderr, when it is bad.
bool LoadControllerMap(const std::string& path, ControllerMap& map);
