#pragma once
// The log of a scripted session: one JSON object per line.
#include <cstdio>
#include <string>

class SessionLog {
  public:
    SessionLog() = default;
    ~SessionLog();
    SessionLog(const SessionLog&) = delete;
    SessionLog& operator=(const SessionLog&) = delete;

    bool open(const std::string& path);  // false when it cannot be written
    bool isOpen() const { return file_ != nullptr; }
    // Closes the file (nothing is written after this).
    void close();

    // Builds one line: begin(), then fields, then end() writes it.
    void begin(double t);
    void field(const char* name, double value);
    void field(const char* name, bool value);
    void field(const char* name, long long value);
    void field(const char* name, const std::string& value);
    // A nested object of string fields, e.g. "messageBox": {"caption": ..., "text": ...}.
    void object(const char* name, const char* k1, const std::string& v1, const char* k2,
                const std::string& v2);
    void end();

    static std::string Quote(const std::string& text);

  private:
    void key(const char* name);
    std::FILE* file_ = nullptr;
    std::string line_;
};
