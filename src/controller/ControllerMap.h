#pragma once
// The mapping of a DJ controller: which MIDI message plays which of the deck's controls.
// Plain text, one binding a line:
//
//   ACTION MESSAGE CHANNEL NUMBER [key=value ...]     # comment
//   port TEXT                                          # open only inputs whose name has TEXT
//
// Read once at start; UI thread only.
#include <string>
#include <vector>

enum class ControllerAction {
    Start,
    Cue,
    SetCue,
    SetCueStart,
    Nudge,
    Twist,
    Beat,
    BeatNewSeries,
    PickUp,
    Replace,
    JogToggle,
    ReverseToggle,
    InvertToggle,
    QuartzToggle,
    Pitch,
    FinePitch,
    JogTouch,
    JogTurn,
    TimecodeMode,  // the next timecode mode (as Ctrl+T); nothing without timecode
};

enum class MidiMessageKind {
    Note,       // note-on with velocity > 0 presses; note-off or velocity 0 releases
    Cc,         // buttons: value >= 64 presses; faders: 0..127
    Cc14,       // 14-bit fader: NUMBER the MSB controller, NUMBER + 32 the LSB
    PitchBend,  // 14-bit; NUMBER is not used
    CcRel64,    // relative: 64 no motion, 65 +1, 63 -1
    CcRel2c,    // relative, two's complement: 1 +1, 127 -1
};

struct ControllerBinding {
    int line = 0;
    ControllerAction action = ControllerAction::Start;
    MidiMessageKind message = MidiMessageKind::Note;
    int channel = 1;         // 1..16
    int number = 0;          // 0..127
    int ticksPerTurn = 0;    // jog_turn: the wheel's counts per turn
    bool autoTouch = false;  // jog_turn: touch=auto (no touch sensor)
    int light = -1;          // buttons and toggles: note or controller of its light, -1 none
};

struct ControllerMap {
    std::vector<ControllerBinding> bindings;
    std::string portFilter;  // empty: every input
};

struct ControllerMapResult {
    bool ok = false;
    ControllerMap map;
    int errorLine = 0;
    std::string error;  // why, without the line number
};

ControllerMapResult ParseControllerMap(const std::string& text);
// Reads and parses a file; a file that cannot be read has errorLine 0.
ControllerMapResult ReadControllerMap(const std::string& path);

// The names used in the file.
const char* ControllerActionName(ControllerAction action);
const char* MidiMessageKindName(MidiMessageKind kind);
// Buttons (presses), faders (absolute values) and the wheel's turn take different messages.
bool IsButtonAction(ControllerAction action);
bool IsFaderAction(ControllerAction action);

// One binding as a line of the file.
std::string ControllerBindingLine(const ControllerBinding& binding);
