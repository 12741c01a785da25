/*
 * Builds one JSON object per line in line_. begin starts the object with the time "t", each field
 * or object call appends a key and its value, and end closes the object and writes it if a file is
 * open. The calls must come in that order: begin, then the values, then end. When no file is open,
 * the lines are still built but then dropped.
 */
#include "session/SessionLog.h"

#include <cmath>

SessionLog::~SessionLog() {
    if (file_ != nullptr) std::fclose(file_);
}

void SessionLog::close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
}

// Mode "w" truncates a file that already exists at path.
bool SessionLog::open(const std::string& path) {
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

std::string SessionLog::Quote(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);  // UTF-8 passes through
                }
        }
    }
    return out + "\"";
}

void SessionLog::begin(double t) {
    line_ = "{";
    field("t", t);
}

void SessionLog::key(const char* name) {
    // A size above 1 means something already follows the "{". A comma therefore goes before every
    // key except the first, which is begin's "t".
    if (line_.size() > 1) line_ += ",";
    line_ += Quote(name) + ":";
}

void SessionLog::field(const char* name, double value) {
    key(name);
    // JSON has no infinity or NaN, so such values are written as null.
    if (!std::isfinite(value)) {
        line_ += "null";
        return;
    }
    char buf[40];
    // %.10g keeps 10 significant digits: 1.0/3 is written as 0.3333333333, and 33.0 is written as
    // 33.
    std::snprintf(buf, sizeof buf, "%.10g", value);
    line_ += buf;
}

void SessionLog::field(const char* name, bool value) {
    key(name);
    line_ += value ? "true" : "false";
}

void SessionLog::field(const char* name, long long value) {
    key(name);
    line_ += std::to_string(value);
}

void SessionLog::field(const char* name, const std::string& value) {
    key(name);
    line_ += Quote(value);
}

void SessionLog::object(const char* name, const char* k1, const std::string& v1, const char* k2,
                        const std::string& v2) {
    key(name);
    line_ += "{" + Quote(k1) + ":" + Quote(v1) + "," + Quote(k2) + ":" + Quote(v2) + "}";
}

void SessionLog::end() {
    line_ += "}\n";
    if (file_ != nullptr) std::fputs(line_.c_str(), file_);
    // line_ is cleared whether or not a file was written, so the next begin starts from a clean
    // line.
    line_.clear();
}
