#pragma once
// The script of a headless session: one action per line, read before anything runs.
//
//   wait S                      S seconds (decimal) pass
//   drop PATH...                files dropped on the window (a path may be in double quotes)
//   press NAME / release NAME   left button down / up on a push button
//   click NAME                  down and up on any button, check box or radio
//   slider pitch|fine_pitch POS the slider's position (1/1024 %)
//   select device|codec TEXT    choose the list entry with that text
//   key down KEY / key up KEY   space, tab, shift, ctrl, left, right, up, down or a letter
//   mouse down X Y / mouse move X Y / mouse up    left button over the platter picture
//   rmouse down / rmouse up     the right button
//   activate / deactivate / close
//   midi B1 B2 [B3]             one MIDI message (hex bytes) through the controller mapping
//
// '#' starts a comment (outside quotes). Inside quotes, \" is a quote and \\ a backslash.
#include <string>
#include <vector>

enum class ScriptVerb {
    Wait,
    Drop,
    Press,
    Release,
    Click,
    Slider,
    Select,
    KeyDown,
    KeyUp,
    MouseDown,
    MouseMove,
    MouseUp,
    RightMouseDown,
    RightMouseUp,
    Activate,
    Deactivate,
    Close,
    Midi,
};

struct ScriptAction {
    int line = 0;
    ScriptVerb verb = ScriptVerb::Wait;
    double seconds = 0.0;            // Wait
    std::vector<std::string> paths;  // Drop
    int controlId = 0;               // Press, Release, Click, Slider, Select
    int value = 0;                   // Slider position; key code for KeyDown/KeyUp
    int x = 0, y = 0;                // MouseDown, MouseMove
    std::string text;                // Select
    std::vector<int> midi;           // Midi: the message's bytes
};

struct ScriptParseResult {
    bool ok = false;
    std::vector<ScriptAction> actions;
    int errorLine = 0;
    std::string error;  // "line N: ..." when not ok
};

ScriptParseResult ParseScript(const std::string& text);
