#include "controller/ControllerMap.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

namespace {

const std::pair<ControllerAction, const char*> ActionNames[] = {
    {ControllerAction::Start, "start"},
    {ControllerAction::Cue, "cue"},
    {ControllerAction::SetCue, "set_cue"},
    {ControllerAction::SetCueStart, "set_cue_start"},
    {ControllerAction::Nudge, "nudge"},
    {ControllerAction::Twist, "twist"},
    {ControllerAction::Beat, "beat"},
    {ControllerAction::BeatNewSeries, "beat_new_series"},
    {ControllerAction::PickUp, "pick_up"},
    {ControllerAction::Replace, "replace"},
    {ControllerAction::JogToggle, "jog_toggle"},
    {ControllerAction::ReverseToggle, "reverse_toggle"},
    {ControllerAction::InvertToggle, "invert_toggle"},
    {ControllerAction::QuartzToggle, "quartz_toggle"},
    {ControllerAction::Pitch, "pitch"},
    {ControllerAction::FinePitch, "fine_pitch"},
    {ControllerAction::JogTouch, "jog_touch"},
    {ControllerAction::JogTurn, "jog_turn"},
    {ControllerAction::TimecodeMode, "timecode_mode"},
};

const std::pair<MidiMessageKind, const char*> MessageNames[] = {
    {MidiMessageKind::Note, "note"},        {MidiMessageKind::Cc, "cc"},
    {MidiMessageKind::Cc14, "cc14"},        {MidiMessageKind::PitchBend, "pitchbend"},
    {MidiMessageKind::CcRel64, "cc-rel64"}, {MidiMessageKind::CcRel2c, "cc-rel2c"},
};

// Decimal or 0x hex, within [low, high].
bool ParseNumber(const std::string& s, int low, int high, int& out) {
    if (s.empty() || s[0] == '-' || s[0] == '+') return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(
        s.c_str(), &end, s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') ? 16 : 10);
    if (*end != '\0' || errno != 0 || v < low || v > high) return false;
    out = static_cast<int>(v);
    return true;
}

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line.substr(0, line.find('#')));
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// Which messages an action takes.
bool Fits(ControllerAction action, MidiMessageKind kind) {
    const bool button = kind == MidiMessageKind::Note || kind == MidiMessageKind::Cc;
    const bool fader = kind == MidiMessageKind::Cc || kind == MidiMessageKind::Cc14 ||
                       kind == MidiMessageKind::PitchBend;
    const bool relative = kind == MidiMessageKind::CcRel64 || kind == MidiMessageKind::CcRel2c;
    if (IsButtonAction(action)) return button;
    if (IsFaderAction(action)) return fader;
    return relative;  // jog_turn
}

// The key=value words after NUMBER; returns the reason when one is wrong.
std::string ParseKeys(const std::vector<std::string>& w, ControllerBinding& b) {
    for (std::size_t i = 4; i < w.size(); ++i) {
        const std::size_t eq = w[i].find('=');
        if (eq == std::string::npos) return "expected key=value, got '" + w[i] + "'";
        const std::string key = w[i].substr(0, eq), value = w[i].substr(eq + 1);
        if (key == "ticks" && b.action == ControllerAction::JogTurn) {
            // Negative for a wheel that counts clockwise motion downwards.
            const bool down = !value.empty() && value[0] == '-';
            if (!ParseNumber(down ? value.substr(1) : value, 1, 100000, b.ticksPerTurn))
                return "ticks must be the wheel's counts per turn, 1 to 100000 (negative: "
                       "counted the other way)";
            if (down) b.ticksPerTurn = -b.ticksPerTurn;
        } else if (key == "touch" && b.action == ControllerAction::JogTurn) {
            if (value != "auto" && value != "sensor") return "touch is auto or sensor";
            b.autoTouch = value == "auto";
        } else if (key == "light" && IsButtonAction(b.action) &&
                   b.action != ControllerAction::JogTouch) {
            if (!ParseNumber(value, 0, 127, b.light)) return "light must be a number 0-127";
        } else {
            return "unknown key '" + key + "' for " + ControllerActionName(b.action);
        }
    }
    if (b.action == ControllerAction::JogTurn && b.ticksPerTurn == 0)
        return "jog_turn needs ticks=N, the wheel's counts per turn";
    return "";
}

std::string ParseLine(const std::vector<std::string>& w, ControllerMap& map, ControllerBinding& b,
                      bool& isBinding) {
    isBinding = false;
    if (w[0] == "port") {
        if (w.size() < 2) return "port takes the text a port's name must contain";
        std::string text = w[1];
        for (std::size_t i = 2; i < w.size(); ++i) text += " " + w[i];
        map.portFilter = text;
        return "";
    }
    bool known = false;
    for (const auto& [action, name] : ActionNames) {
        if (w[0] == name) {
            b.action = action;
            known = true;
        }
    }
    if (!known) return "unknown action '" + w[0] + "'";
    if (w.size() < 4) return "expected ACTION MESSAGE CHANNEL NUMBER";
    known = false;
    for (const auto& [kind, name] : MessageNames) {
        if (w[1] == name) {
            b.message = kind;
            known = true;
        }
    }
    if (!known)
        return "unknown message '" + w[1] + "' (note, cc, cc14, pitchbend, cc-rel64 or cc-rel2c)";
    if (!Fits(b.action, b.message)) {
        return std::string(ControllerActionName(b.action)) + " cannot take " + w[1] +
               (IsButtonAction(b.action)  ? " (a button takes note or cc)"
                : IsFaderAction(b.action) ? " (a fader takes cc, cc14 or pitchbend)"
                                          : " (the wheel takes cc-rel64 or cc-rel2c)");
    }
    if (!ParseNumber(w[2], 1, 16, b.channel)) return "channel must be 1 to 16";
    if (!ParseNumber(w[3], 0, 127, b.number)) return "number must be 0 to 127 (or 0x00 to 0x7f)";
    if (b.message == MidiMessageKind::Cc14 && b.number > 31)
        return "a cc14 fader's NUMBER is its MSB controller, 0 to 31";
    isBinding = true;
    return ParseKeys(w, b);
}

}  // namespace

const char* ControllerActionName(ControllerAction action) {
    for (const auto& [a, name] : ActionNames) {
        if (a == action) return name;
    }
    return "?";
}

const char* MidiMessageKindName(MidiMessageKind kind) {
    for (const auto& [k, name] : MessageNames) {
        if (k == kind) return name;
    }
    return "?";
}

bool IsButtonAction(ControllerAction action) {
    return action != ControllerAction::Pitch && action != ControllerAction::FinePitch &&
           action != ControllerAction::JogTurn;
}

bool IsFaderAction(ControllerAction action) {
    return action == ControllerAction::Pitch || action == ControllerAction::FinePitch;
}

ControllerMapResult ParseControllerMap(const std::string& text) {
    ControllerMapResult result;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::vector<std::string> words = Words(line);
        if (words.empty()) continue;
        ControllerBinding binding;
        binding.line = number;
        bool isBinding = false;
        const std::string error = ParseLine(words, result.map, binding, isBinding);
        if (!error.empty()) {
            result.errorLine = number;
            result.error = error;
            result.map = ControllerMap{};
            return result;
        }
        if (isBinding) result.map.bindings.push_back(binding);
    }
    result.ok = true;
    return result;
}

ControllerMapResult ReadControllerMap(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ControllerMapResult result;
        result.error = "cannot read the mapping file";
        return result;
    }
    std::stringstream text;
    text << in.rdbuf();
    return ParseControllerMap(text.str());
}

std::string ControllerBindingLine(const ControllerBinding& b) {
    char number[8];
    std::snprintf(number, sizeof number, "0x%02x", b.number);
    std::string line = std::string(ControllerActionName(b.action)) + " " +
                       MidiMessageKindName(b.message) + " " + std::to_string(b.channel) + " " +
                       number;
    if (b.action == ControllerAction::JogTurn) {
        line += " ticks=" + std::to_string(b.ticksPerTurn);
        if (b.autoTouch) line += " touch=auto";
    }
    if (b.light >= 0) line += " light=" + std::to_string(b.light);
    return line;
}
