/*
 * ReadSessionLog hands each non-empty line of the file to a fresh JsonReader and sorts the
 * resulting objects into message boxes, debug texts or tick states by which key they carry.
 * JsonReader is a recursive-descent parser that walks a borrowed string with one index and builds
 * JsonValue trees of objects, strings, numbers, booleans and null; an array or any leftover text
 * makes it fail. Lines that fail to parse, lack "t", or carry none of the known keys are kept
 * verbatim in badLines. SessionLogContents then offers lookups over the collected vectors.
 */
#pragma once
// Reads the log of a scripted session: one JSON object per line, either a tick (the deck's
// state after one tick of the deck timer) or an event (a message box, a debug text).
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace acceptance {

// One JSON value of the few shapes the log uses.
struct JsonValue {
    // Fields other than kind mean something only for the matching kind; reading the wrong one
    // gives its default of false, 0.0 or empty.
    enum class Kind { Null, Bool, Number, String, Object } kind = Kind::Null;
    bool boolean = false;
    double number = 0.0;
    std::string text;
    std::map<std::string, JsonValue> members;
};

// A small reader of one JSON text; ok stays false on anything it does not understand.
class JsonReader {
  public:
    // The text is borrowed, not copied, so it must outlive the reader; ReadSessionLog keeps each
    // reader a temporary within one expression.
    explicit JsonReader(const std::string& text) : s_(text) {}

    // Trailing blanks are allowed after the value, but anything else left over, such as a second
    // value, makes the whole read fail.
    std::optional<JsonValue> read() {
        JsonValue v;
        if (!value(v)) return std::nullopt;
        space();
        if (i_ != s_.size()) return std::nullopt;
        return v;
    }

  private:
    // Newlines are not skipped; the lines that getline yields hold none.
    void space() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r')) ++i_;
    }
    bool literal(const char* word) {
        const std::string w(word);
        if (s_.compare(i_, w.size(), w) != 0) return false;
        i_ += w.size();
        return true;
    }
    static void appendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    // Appends the decoded content to out, which it does not clear, and leaves i_ just past the
    // closing quote; an unknown escape fails.
    bool string(std::string& out) {
        if (i_ >= s_.size() || s_[i_] != '"') return false;
        ++i_;
        while (i_ < s_.size() && s_[i_] != '"') {
            char c = s_[i_++];
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i_ >= s_.size()) return false;
            c = s_[i_++];
            switch (c) {
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case '/':
                    out += '/';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '"':
                    out += '"';
                    break;
                case 'u': {
                    // Needs four characters after the u; strtoul reads them as hexadecimal.
                    if (i_ + 4 > s_.size()) return false;
                    appendUtf8(out, static_cast<unsigned>(
                                        std::strtoul(s_.substr(i_, 4).c_str(), nullptr, 16)));
                    i_ += 4;
                    break;
                }
                default:
                    return false;
            }
        }
        // Running out of text before the closing quote fails.
        if (i_ >= s_.size()) return false;
        ++i_;
        return true;
    }
    bool value(JsonValue& v) {
        space();
        if (i_ >= s_.size()) return false;
        const char c = s_[i_];
        if (c == '{') {
            ++i_;
            v.kind = JsonValue::Kind::Object;
            space();
            if (i_ < s_.size() && s_[i_] == '}') {
                ++i_;
                return true;
            }
            for (;;) {
                space();
                std::string key;
                if (!string(key)) return false;
                space();
                if (i_ >= s_.size() || s_[i_] != ':') return false;
                ++i_;
                JsonValue member;
                if (!value(member)) return false;
                // A repeated key keeps the value given last.
                v.members[key] = std::move(member);
                space();
                if (i_ < s_.size() && s_[i_] == ',') {
                    ++i_;
                    continue;
                }
                if (i_ < s_.size() && s_[i_] == '}') {
                    ++i_;
                    return true;
                }
                return false;
            }
        }
        if (c == '"') {
            v.kind = JsonValue::Kind::String;
            return string(v.text);
        }
        if (literal("true")) {
            v.kind = JsonValue::Kind::Bool;
            v.boolean = true;
            return true;
        }
        if (literal("false")) {
            v.kind = JsonValue::Kind::Bool;
            return true;
        }
        // null leaves kind at its default, Null.
        if (literal("null")) return true;
        // Anything else is tried as a number: strtod reads as far as it can, the index moves past
        // what it consumed, and the value fails only when nothing was read.
        const char* start = s_.c_str() + i_;
        char* end = nullptr;
        v.number = std::strtod(start, &end);
        if (end == start) return false;
        v.kind = JsonValue::Kind::Number;
        i_ += static_cast<std::size_t>(end - start);
        return true;
    }

    const std::string& s_;
    std::size_t i_ = 0;
};

// The deck's state after one tick.
struct TickState {
    double t = 0;
    double platterRpm = 0;
    long long rateHz = 0;
    double position = 0;
    double lengthSeconds = 0;
    bool motorOn = false;
    double cuePoint = 0;
    bool needleLifted = false;
    std::string rpm, pitch, finePitch, elapsed, remaining, total, bpm, title;
    bool finite = true;  // every number was a finite number (not null)
};

struct LoggedBox {
    double t = 0;
    std::string caption;
    std::string text;
};

struct LoggedDebug {
    double t = 0;
    std::string text;
};

struct SessionLogContents {
    std::vector<TickState> ticks;
    std::vector<LoggedBox> boxes;
    std::vector<LoggedDebug> debug;
    std::vector<std::string> badLines;  // lines that are no JSON object of a known kind

    // Joins every debug text in log order with no separator.
    std::string debugText() const {
        std::string all;
        for (const LoggedDebug& d : debug) all += d.text;
        return all;
    }
    // The first tick at or after t seconds (null: none).
    const TickState* tickAt(double t) const {
        // The 1e-9 slack lets a tick logged at 0.2999999999 count for t = 0.3. Ticks are scanned
        // in file order, so the first qualifying tick in the file is returned.
        for (const TickState& s : ticks)
            if (s.t >= t - 1e-9) return &s;
        return nullptr;
    }
};

inline SessionLogContents ReadSessionLog(const std::string& path) {
    SessionLogContents log;
    std::ifstream in(path);
    std::string line;
    // A file that cannot be opened reads as no lines and gives an empty result.
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::optional<JsonValue> v = JsonReader(line).read();
        if (!v || v->kind != JsonValue::Kind::Object || !v->members.count("t")) {
            log.badLines.push_back(line);
            continue;
        }
        const auto& m = v->members;
        // A "t" that is not a number reads as 0.
        const double t = m.at("t").number;
        // The keys are tested in this order, so a line with both messageBox and platterRpm counts
        // only as a box.
        if (m.count("messageBox")) {
            // A messageBox that is not an object has no members and gives an empty caption and
            // text.
            const auto& box = m.at("messageBox").members;
            log.boxes.push_back({t, box.count("caption") ? box.at("caption").text : "",
                                 box.count("text") ? box.at("text").text : ""});
        } else if (m.count("debug")) {
            log.debug.push_back({t, m.at("debug").text});
        } else if (m.count("platterRpm")) {
            TickState s;
            s.t = t;
            // A missing or non-number field, null included, reads as 0 and clears finite for the
            // whole tick.
            auto num = [&](const char* k) {
                if (!m.count(k) || m.at(k).kind != JsonValue::Kind::Number) {
                    s.finite = false;
                    return 0.0;
                }
                return m.at(k).number;
            };
            // Only a true boolean counts; a missing key or any other kind reads false.
            auto flag = [&](const char* k) { return m.count(k) && m.at(k).boolean; };
            auto str = [&](const char* k) { return m.count(k) ? m.at(k).text : std::string(); };
            s.platterRpm = num("platterRpm");
            // Rounded to the nearest whole number: 44099.6 becomes 44100.
            s.rateHz = std::llround(num("rateHz"));
            s.position = num("position");
            s.lengthSeconds = num("lengthSeconds");
            s.motorOn = flag("motorOn");
            s.cuePoint = num("cuePoint");
            s.needleLifted = flag("needleLifted");
            s.rpm = str("rpm");
            s.pitch = str("pitch");
            s.finePitch = str("finePitch");
            s.elapsed = str("elapsed");
            s.remaining = str("remaining");
            s.total = str("total");
            s.bpm = str("bpm");
            s.title = str("title");
            log.ticks.push_back(std::move(s));
        } else {
            log.badLines.push_back(line);
        }
    }
    return log;
}

}  // namespace acceptance
