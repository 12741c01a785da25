#pragma once
// A whole session of the real program on the simulated platform: no display, no sound card,
// virtual time. The script's actions are the user's; what the device played can be written
// as a WAV file and the deck's state as one JSON object per tick and per event.
#include <string>

struct ScriptSessionOptions {
    std::string scriptPath;
    std::string renderPath;  // empty: no WAV
    std::string logPath;     // empty: no log
    std::string controllerPath;  // a controller mapping for the script's midi actions; empty: none
};

// Runs the session. Returns 2 when the script or the controller mapping cannot be read or
// holds a bad line (nothing has run then), 1 when the program ended on a fatal start-up error, else 0.
int RunScriptSession(const ScriptSessionOptions& options);
