/*
 * Turns a mapping file's text into a ControllerMap, and writes a binding back as a line of that
 * text. ReadControllerMap reads a bounded amount from a regular file and hands the text to
 * ParseControllerMap. The parser splits the text into lines, refuses stray control bytes and gives
 * each line's words to ParseLine. ParseLine fills either the port filter or one ControllerBinding,
 * with ParseKeys for the key=value words. Each new binding is checked against every earlier one
 * through MessagesOf, and any error empties the map.
 */
#include "controller/ControllerMap.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <utility>

#include "platform/sys/FileHandle.h"
#include "platform/sys/RegularFile.h"

namespace {

// Both ParseLine and ControllerActionName search this table, so a name listed here is read and
// written alike.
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
    // Signs are refused before strtol would accept them; ParseKeys strips the minus of ticks
    // itself.
    if (s.empty() || s[0] == '-' || s[0] == '+') return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(
        s.c_str(), &end, s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') ? 16 : 10);
    // Trailing text, overflow and values out of range all fail, and out is then left unchanged.
    if (*end != '\0' || errno != 0 || v < low || v > high) return false;
    out = static_cast<int>(v);
    return true;
}

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    // Everything from the first '#' is a comment, even inside a word: "cue#x" reads as "cue".
    std::istringstream in(line.substr(0, line.find('#')));
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// Which messages an action takes.
bool Fits(ControllerAction action, MidiMessageKind kind) {
    // cc is in both sets, so a cc line fits a button and a fader.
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
    // Words 0 to 3 are ACTION MESSAGE CHANNEL NUMBER, already checked by ParseLine.
    for (std::size_t i = 4; i < w.size(); ++i) {
        const std::size_t eq = w[i].find('=');
        if (eq == std::string::npos) return "expected key=value, got '" + w[i] + "'";
        const std::string key = w[i].substr(0, eq), value = w[i].substr(eq + 1);
        // Each key is accepted only for its own actions: ticks and touch for jog_turn, light for
        // buttons other than jog_touch; any other pairing is an unknown key.
        if (key == "ticks" && b.action == ControllerAction::JogTurn) {
            // Negative for a wheel that counts clockwise motion downwards.
            const bool down = !value.empty() && value[0] == '-';
            // ParseNumber refuses signs, so the minus is stripped first: "ticks=-2048" parses 2048
            // and is negated to -2048.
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
    // ticksPerTurn stays 0 unless ticks was given, since a parsed value is never below 1 in
    // magnitude.
    if (b.action == ControllerAction::JogTurn && b.ticksPerTurn == 0)
        return "jog_turn needs ticks=N, the wheel's counts per turn";
    return "";
}

// Fills map for a port line or b for a binding; isBinding turns true once the four fields are
// valid, even if ParseKeys then fails.
std::string ParseLine(const std::vector<std::string>& w, ControllerMap& map, ControllerBinding& b,
                      bool& isBinding) {
    isBinding = false;
    if (w[0] == "port") {
        if (w.size() < 2) return "port takes the text a port's name must contain";
        std::string text = w[1];
        // The rest of the line joined by single spaces: "port  DJ   Control" filters on "DJ
        // Control".
        for (std::size_t i = 2; i < w.size(); ++i) text += " " + w[i];
        // A second port line overwrites this before the caller refuses it, and that refusal
        // empties the map.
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
    // Checked after the action, so an unknown first word is reported as such even on a short line.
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
    // Fits runs before channel and number, so a wrong message kind is reported first.
    if (!ParseNumber(w[2], 1, 16, b.channel)) return "channel must be 1 to 16";
    if (!ParseNumber(w[3], 0, 127, b.number)) return "number must be 0 to 127 (or 0x00 to 0x7f)";
    // Keeps the LSB partner NUMBER + 32 at 63 or below: 7 pairs with 39.
    if (b.message == MidiMessageKind::Cc14 && b.number > 31)
        return "a cc14 fader's NUMBER is its MSB controller, 0 to 31";
    isBinding = true;
    return ParseKeys(w, b);
}

}  // namespace

// "?" for a value that is not in ActionNames.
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

// Everything but the two faders and jog_turn counts as a button, jog_touch and timecode_mode
// included.
bool IsButtonAction(ControllerAction action) {
    return action != ControllerAction::Pitch && action != ControllerAction::FinePitch &&
           action != ControllerAction::JogTurn;
}

bool IsFaderAction(ControllerAction action) {
    return action == ControllerAction::Pitch || action == ControllerAction::FinePitch;
}

bool HasJogWheel(const ControllerMap& map) {
    for (const ControllerBinding& b : map.bindings) {
        if (b.action == ControllerAction::JogTouch || b.action == ControllerAction::JogTurn)
            return true;
    }
    return false;
}

bool JogWheelAutoTouch(const ControllerMap& map) {
    for (const ControllerBinding& b : map.bindings) {
        if (b.action == ControllerAction::JogTurn && b.autoTouch) return true;
    }
    return false;
}

namespace {

// The message a binding listens to, for finding two bindings of one message: a note, a
// controller (the relative and 14-bit ones are controllers too) or the channel's pitch bend.
struct BoundMessage {
    int kind;  // 0 note, 1 controller, 2 pitch bend
    int channel;
    int number;
    bool operator==(const BoundMessage&) const = default;
};

// A cc14 binding occupies two controllers, so cc14 at 7 collides with a cc at 39. Pitch bend has
// one per channel, so its number is 0. The relative kinds fall to the default as plain
// controllers.
std::vector<BoundMessage> MessagesOf(const ControllerBinding& b) {
    switch (b.message) {
        case MidiMessageKind::Note:
            return {{0, b.channel, b.number}};
        case MidiMessageKind::PitchBend:
            return {{2, b.channel, 0}};
        case MidiMessageKind::Cc14:
            return {{1, b.channel, b.number}, {1, b.channel, b.number + 32}};
        default:
            return {{1, b.channel, b.number}};
    }
}

std::string Describe(const BoundMessage& m) {
    char number[8];
    std::snprintf(number, sizeof number, "0x%02x", m.number);
    const std::string channel = " on channel " + std::to_string(m.channel);
    if (m.kind == 0) return std::string("note ") + number + channel;
    if (m.kind == 1) return std::string("controller ") + number + channel;
    return "pitch bend" + channel;
}

// A byte that no line of a mapping holds: the control characters (NUL among them) other
// than the tab and the line ends.
bool IsStrayByte(unsigned char c) {
    return (c < 0x20 && c != '\t') || c == 0x7F;
}

}  // namespace

ControllerMapResult ParseControllerMap(const std::string& text) {
    ControllerMapResult result;
    // Every failure goes through refuse, which clears the map so a failed result never carries
    // some of the bindings.
    auto refuse = [&result](int line, std::string why) {
        result.errorLine = line;
        result.error = std::move(why);
        result.map = ControllerMap{};
        return result;
    };
    // A byte-order mark that an editor put first is no part of the first line.
    std::size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    // Empty means no bytes at all, or only the mark; a file of blank lines passes here and is
    // refused at the end for binding nothing.
    if (at == text.size()) return refuse(0, "the mapping file is empty");
    int number = 0;
    int portLine = 0;
    while (at < text.size()) {
        // A line ends at LF, CR LF or a lone CR.
        std::size_t end = at;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        const std::string line = text.substr(at, end - at);
        at = end;
        // A CR followed by an LF is taken as one line end, so CR LF ends one line while CR CR ends
        // two.
        if (at < text.size() && text[at] == '\r') ++at;
        if (at < text.size() && text[at] == '\n') ++at;
        // Blank and comment lines are counted too, so errors name the file's own line numbers.
        ++number;
        // Checked before Words strips comments, so a NUL after a '#' is still refused.
        for (unsigned char c : line) {
            if (IsStrayByte(c)) {
                char why[64];
                std::snprintf(why, sizeof why, "byte 0x%02x is no part of a mapping line", c);
                return refuse(number, why);
            }
        }
        const std::vector<std::string> words = Words(line);
        if (words.empty()) continue;
        ControllerBinding binding;
        binding.line = number;
        bool isBinding = false;
        const std::string error = ParseLine(words, result.map, binding, isBinding);
        if (!error.empty()) return refuse(number, error);
        // ParseLine has already stored the filter; this only catches a repeat, naming the line
        // that came first.
        if (words[0] == "port") {
            if (portLine != 0)
                return refuse(number, "a second port line (line " + std::to_string(portLine) +
                                          " names the port already)");
            portLine = number;
            continue;
        }
        if (!isBinding) continue;
        // Every message of the new binding is compared with every message of each earlier one:
        // "cc14 1 7" after "cc 1 39" matches controller 0x27 on channel 1.
        for (const ControllerBinding& earlier : result.map.bindings) {
            for (const BoundMessage& mine : MessagesOf(binding)) {
                for (const BoundMessage& theirs : MessagesOf(earlier)) {
                    if (!(mine == theirs)) continue;
                    return refuse(number, Describe(mine) + " is bound already, on line " +
                                              std::to_string(earlier.line) + " (" +
                                              ControllerActionName(earlier.action) +
                                              "): one message plays one control");
                }
            }
        }
        result.map.bindings.push_back(binding);
    }
    // errorLine 0, since no single line is at fault.
    if (result.map.bindings.empty()) {
        return refuse(0, "the mapping binds nothing (no ACTION MESSAGE CHANNEL NUMBER line)");
    }
    result.ok = true;
    return result;
}

ControllerMapResult ReadControllerMap(const std::string& path) {
    ControllerMapResult result;
    // Only a regular file, opened without waiting: a FIFO or a device never holds the program.
    const sys::FileHandle file(sys::OpenRegularFile(path));
    if (!file) {
        // EISDIR is reported as a folder and EINVAL as a non-regular file; any other errno is
        // shown as its strerror text.
        result.error = errno == EISDIR ? "a folder, not a mapping file"
                       : errno == EINVAL
                           ? "not a regular file (a FIFO or a device is never read as a mapping file)"
                           : std::string("cannot read the mapping file: ") + std::strerror(errno);
        return result;
    }
    // Never much past the limit, even from a file that keeps growing.
    std::string text;
    char buffer[64 * 1024];
    std::size_t n = 0;
    // The size is checked before each read, so text stops at most one 64 KiB buffer past the limit
    // and is then refused below.
    while (text.size() <= MaxControllerMapBytes &&
           (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        text.append(buffer, n);
    }
    if (text.size() > MaxControllerMapBytes) {
        // Shown in whole MiB: 16 << 20 shifted back by 20 gives 16.
        result.error = "longer than " + std::to_string(MaxControllerMapBytes >> 20) +
                       " MiB, too long for a mapping file";
        return result;
    }
    // fread returning 0 ends the loop both at end of file and on an error; ferror tells the two
    // apart.
    if (std::ferror(file.get())) {
        result.error = std::string("cannot read the mapping file: ") + std::strerror(errno);
        return result;
    }
    return ParseControllerMap(text);
}

std::string ControllerBindingLine(const ControllerBinding& b) {
    char number[8];
    std::snprintf(number, sizeof number, "0x%02x", b.number);
    std::string line = std::string(ControllerActionName(b.action)) + " " +
                       MidiMessageKindName(b.message) + " " + std::to_string(b.channel) + " " +
                       number;
    // ticks is written with its sign, so a wheel that counts downwards reads back the same;
    // touch=sensor is the default and is left out.
    if (b.action == ControllerAction::JogTurn) {
        line += " ticks=" + std::to_string(b.ticksPerTurn);
        if (b.autoTouch) line += " touch=auto";
    }
    // Written for any binding that has a light, though ParseKeys accepts light only on buttons
    // other than jog_touch.
    if (b.light >= 0) line += " light=" + std::to_string(b.light);
    return line;
}
