/*
 * Turns a script text into a list of ScriptAction values, one per non-empty line, or into a single
 * error. ParseScript cuts the text into lines, SplitWords cuts each line into words, and
 * ParseAction checks the first word as a verb and fills the action from the other words. It uses
 * the name tables below and the number parsers. The result is all or nothing: the first bad line
 * clears every action parsed so far.
 */
#include "session/Script.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {

// Control ids of dialog 101 that a script can name.
const std::map<std::string, int> kPushButtons = {
    {"start", 1012}, {"nudge", 1013}, {"twist", 1014},   {"set_cue", 1025},
    {"cue", 1026},   {"beat", 1042},  {"pick_up", 1015}, {"replace", 1024},
};
// click looks names up here first and then in kPushButtons. kKeys also has "left" and "right", but
// only the key verb reads that table, so the names do not clash.
const std::map<std::string, int> kClickables = {
    {"jog", 1035},         {"reverse_play", 1039}, {"invert_pitch", 1040},
    {"quartz_lock", 1041}, {"range_8", 1017},      {"range_20", 1018},
    {"stereo", 1020},      {"left", 1021},         {"right", 1022},
};
const std::map<std::string, int> kSliders = {{"pitch", 1007}, {"fine_pitch", 1008}};
const std::map<std::string, int> kLists = {{"device", 1005}, {"codec", 1003}};
const std::map<std::string, int> kKeys = {
    {"space", 0x20}, {"tab", 0x09},   {"shift", 0x10}, {"ctrl", 0x11},
    {"left", 0x25},  {"right", 0x27}, {"up", 0x26},    {"down", 0x28},
};

// Splits a line into words; double quotes group a word (with \" and \\ inside them);
// '#' outside quotes ends the line.
bool SplitWords(const std::string& line, std::vector<std::string>& words, std::string& error) {
    // A word can be built from quoted and unquoted pieces: ab"c d" gives the one word "abc d". An
    // empty pair "" still gives an empty word, because opening a quote sets inWord. Example: drop
    // "a b" c # x gives drop, a b, c.
    std::string word;
    bool inWord = false, quoted = false;
    bool escaped = false;
    for (char c : line) {
        if (quoted) {
            if (escaped) {
                word += c;
                escaped = false;
            } else if (c == '\\') {
                // Inside quotes, the character after a backslash is kept as it is, so "\n" gives
                // the letter n. Outside quotes, a backslash is an ordinary character.
                escaped = true;  // the next character is taken as it is
            } else if (c == '"') {
                quoted = false;
            } else {
                word += c;
            }
            continue;
        }
        // This test sits after the quoted branch, so a '#' inside quotes stays part of the word.
        if (c == '#') break;
        if (c == '"') {
            quoted = true;
            inWord = true;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // A line that ends inside quotes fails here. That includes a line that ends right after a
    // backslash inside quotes.
    if (quoted) {
        error = "unterminated quote";
        return false;
    }
    if (inWord) words.push_back(word);
    return true;
}

// Without this check, strtol would read "" as 0 and leave end on the terminator, so an empty word
// would pass as 0.
bool ParseInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s.c_str(), &end, 10);
    // The whole word must be consumed. strtol skips leading spaces, so a quoted " 5" passes, but
    // "5 " does not. The ±1e9 limit keeps the value inside int before the cast.
    if (*end != '\0' || errno != 0 || v < -1000000000L || v > 1000000000L) return false;
    out = static_cast<int>(v);
    return true;
}

// strtod also takes forms such as "inf", "nan" and "1e3". The isfinite test rejects the first two,
// and "1e3" is read as 1000 seconds. The range is 0 to 1e7.
bool ParseSeconds(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (*end != '\0' || !std::isfinite(v) || v < 0.0 || v > 1e7) return false;
    out = v;
    return true;
}

// One byte in hex ("b0", "0xB0").
bool ParseHexByte(const std::string& s, unsigned char& out) {
    // "0x" alone has size 2, so the prefix is not stripped, and the 'x' then fails the digit test.
    // "0xB0" becomes "B0", which gives 176, and "b" gives 11.
    std::string digits = s;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits = digits.substr(2);
    }
    if (digits.empty() || digits.size() > 2) return false;
    for (char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    out = static_cast<unsigned char>(std::strtoul(digits.c_str(), nullptr, 16));
    return true;
}

// On a miss, id is left as it was.
bool Lookup(const std::map<std::string, int>& table, const std::string& name, int& id) {
    auto it = table.find(name);
    if (it == table.end()) return false;
    id = it->second;
    return true;
}

// Table names are tried first. Any other single letter gives its upper-case character code, so "a"
// gives 'A'. Longer names that are not in the table fail.
bool ParseKey(const std::string& name, int& vk) {
    if (Lookup(kKeys, name, vk)) return true;
    if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0]))) {
        vk = std::toupper(static_cast<unsigned char>(name[0]));
        return true;
    }
    return false;
}

// Parses one line's words into an action; returns an error text or "".
std::string ParseAction(const std::vector<std::string>& w, ScriptAction& a) {
    // The caller must pass at least one word. ParseScript skips empty lines, so w[0] always
    // exists. wantArgs(k) means exactly k words after the verb.
    const std::string& verb = w[0];
    const size_t n = w.size();
    auto wantArgs = [&](size_t count) { return n == count + 1; };

    if (verb == "wait") {
        a.verb = ScriptVerb::Wait;
        if (!wantArgs(1) || !ParseSeconds(w[1], a.seconds)) return "wait takes seconds";
    } else if (verb == "drop") {
        a.verb = ScriptVerb::Drop;
        // drop takes one or more paths, and there is no upper limit.
        if (n < 2) return "drop takes one or more paths";
        a.paths.assign(w.begin() + 1, w.end());
    } else if (verb == "press" || verb == "release") {
        a.verb = verb == "press" ? ScriptVerb::Press : ScriptVerb::Release;
        if (!wantArgs(1) || !Lookup(kPushButtons, w[1], a.controlId))
            return verb +
                   " takes a push button: start, nudge, twist, set_cue, cue, beat, pick_up, "
                   "replace";
    } else if (verb == "click") {
        a.verb = ScriptVerb::Click;
        if (!wantArgs(1) ||
            !(Lookup(kClickables, w[1], a.controlId) || Lookup(kPushButtons, w[1], a.controlId)))
            return "click takes a button, check box or radio name";
    } else if (verb == "slider") {
        a.verb = ScriptVerb::Slider;
        if (!wantArgs(2) || !Lookup(kSliders, w[1], a.controlId) || !ParseInt(w[2], a.value))
            return "slider takes pitch|fine_pitch and a position";
    } else if (verb == "select") {
        a.verb = ScriptVerb::Select;
        // The remaining words are joined with single spaces, so "select device Foo   Bar" looks
        // for "Foo Bar". Runs of spaces or tabs survive only inside quotes.
        if (n < 3 || !Lookup(kLists, w[1], a.controlId))
            return "select takes device|codec and a text";
        a.text = w[2];
        for (size_t i = 3; i < n; ++i) a.text += " " + w[i];
    } else if (verb == "key") {
        // Unlike most verbs, key sets a.verb only after every check has passed.
        if (!wantArgs(2) || (w[1] != "down" && w[1] != "up") || !ParseKey(w[2], a.value))
            return "key takes down|up and a key: space, tab, shift, ctrl, left, right, up, down "
                   "or a letter";
        a.verb = w[1] == "down" ? ScriptVerb::KeyDown : ScriptVerb::KeyUp;
    } else if (verb == "mouse" || verb == "rmouse") {
        // This test comes before w[1] is read, so a bare "mouse" or "rmouse" cannot index past the
        // end.
        if (n < 2) return verb + " takes down, move or up";
        const std::string& what = w[1];
        if (verb == "rmouse") {
            if (!wantArgs(1) || (what != "down" && what != "up")) return "rmouse takes down|up";
            a.verb = what == "down" ? ScriptVerb::RightMouseDown : ScriptVerb::RightMouseUp;
        } else if (what == "up") {
            if (!wantArgs(1)) return "mouse up takes no arguments";
            a.verb = ScriptVerb::MouseUp;
        } else if (what == "down" || what == "move") {
            if (!wantArgs(3) || !ParseInt(w[2], a.x) || !ParseInt(w[3], a.y))
                return "mouse " + what + " takes X Y";
            a.verb = what == "down" ? ScriptVerb::MouseDown : ScriptVerb::MouseMove;
        } else {
            return "mouse takes down, move or up";
        }
    } else if (verb == "activate" || verb == "deactivate" || verb == "close") {
        if (!wantArgs(0)) return verb + " takes no arguments";
        a.verb = verb == "activate"     ? ScriptVerb::Activate
                 : verb == "deactivate" ? ScriptVerb::Deactivate
                                        : ScriptVerb::Close;
    } else if (verb == "midi") {
        a.verb = ScriptVerb::Midi;
        // Three or four words give two or three bytes. That also guarantees that a.midi[0] exists
        // for the status test below. For example, "midi 90 3c 7f" gives three bytes, and "midi 3c
        // 7f" fails the status test.
        if (n != 3 && n != 4) return "midi takes two or three hex bytes";
        for (size_t i = 1; i < n; ++i) {
            unsigned char byte = 0;
            if (!ParseHexByte(w[i], byte)) return "midi takes two or three hex bytes";
            a.midi.push_back(byte);
        }
        if (a.midi[0] < 0x80) return "a MIDI message starts with a status byte (80 to ff)";
    } else {
        return "unknown action '" + verb + "'";
    }
    return "";
}

}  // namespace

// ok is set only after every line has parsed. On failure, errorLine and error name the first bad
// line, and actions is empty.
ScriptParseResult ParseScript(const std::string& text) {
    ScriptParseResult result;
    std::istringstream in(text);
    std::string line;
    // The count includes blank lines and comment-only lines, so the numbers match the file's own
    // line numbers.
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // This strips the CR from CRLF line endings, so it cannot end up at the end of the last
        // word.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> words;
        std::string error;
        if (SplitWords(line, words, error)) {
            if (words.empty()) continue;
            ScriptAction action;
            action.line = number;
            error = ParseAction(words, action);
            if (error.empty()) {
                result.actions.push_back(std::move(action));
                continue;
            }
        }
        result.errorLine = number;
        result.error = "line " + std::to_string(number) + ": " + error;
        result.actions.clear();
        return result;
    }
    result.ok = true;
    return result;
}
