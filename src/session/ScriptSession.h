#pragma once
// A whole session of the real program on the simulated platform: no display, no sound card,
// virtual time. The script's actions are the user's; what the device played can be written
// as a WAV file and the deck's state as one JSON object per tick and per event.
#include <functional>
#include <string>

struct ScriptSessionOptions {
    std::string scriptPath;
    std::string renderPath;  // empty: no WAV
    std::string logPath;     // empty: no log
    std::string controllerPath;  // a controller mapping for the script's midi actions; empty: none
    // Called once everything was checked (script, mapping, log, the `select` lines against
    // the lists, the render's file), just before the first action: starts the set's
    // recording. Returns 0, or the exit code to end with (nothing runs then).
    std::function<int()> beforeFirstAction;
};

// Runs the session. Returns 2 when the script or the controller mapping cannot be read or
// holds a bad line, when a `select` line names no entry of its list, or when the render's file
// cannot be made (nothing has run then, and no file of the session's is left), 1 when the
// program ended on a fatal start-up error, else 0.
int RunScriptSession(const ScriptSessionOptions& options);
