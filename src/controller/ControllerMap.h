#pragma once
// The mapping of a DJ controller: which MIDI message plays which of the deck's controls.
// Plain text, one binding a line:
//
//   ACTION MESSAGE CHANNEL NUMBER [key=value ...]     # comment
//   port TEXT                                          # open only inputs whose name has TEXT
//
// Read once at start; UI thread only. Refused, with the line and why: a byte that no line
// holds (NUL and the other control bytes but the tab), two `port` lines, two bindings of one
// message (a cc14 pair's LSB NUMBER + 32 included), and a file that binds nothing. Lines end at
// LF, CR LF or a lone CR; a leading UTF-8 byte-order mark is skipped.
#include <cstddef>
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

// A mapping is a short text: a longer file is refused unread.
constexpr std::size_t MaxControllerMapBytes = 16u << 20;

// errorLine 0: the reason is the whole file's (empty, binds nothing).
ControllerMapResult ParseControllerMap(const std::string& text);
// Reads and parses a file: only a regular file of at most MaxControllerMapBytes, opened
// without blocking; one that cannot be read has errorLine 0 and the reason.
ControllerMapResult ReadControllerMap(const std::string& path);

// The names used in the file.
const char* ControllerActionName(ControllerAction action);
const char* MidiMessageKindName(MidiMessageKind kind);
// Buttons (presses), faders (absolute values) and the wheel's turn take different messages.
bool IsButtonAction(ControllerAction action);
bool IsFaderAction(ControllerAction action);
// Whether the mapping has a jog wheel (a touch or a turn binding), and whether its wheel has no
// touch sensor (a turn binding with touch=auto).
bool HasJogWheel(const ControllerMap& map);
bool JogWheelAutoTouch(const ControllerMap& map);

// One binding as a line of the file.
std::string ControllerBindingLine(const ControllerBinding& binding);
