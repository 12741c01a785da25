#pragma once
// The debugger output: every diagnostic line of the program goes here, one text per call,
// exactly as given (no newline added). It is written to stderr; tests may capture it.
#include <functional>
#include <string>

namespace sys {

// Writes text to the debug output. Any thread.
void OutputDebugText(const char* text);

// While one exists, every text also goes to the sink (in call order). Not nested.
class DebugCapture {
  public:
    explicit DebugCapture(bool alsoStderr = false);
    ~DebugCapture();
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    // Everything written since construction (or the last clear), concatenated.
    std::string text() const;
    void clear();

    struct State;

  private:
    State* state_;
};

// A listener that sees every text (used by scripted sessions to log them). Empty to remove.
void SetDebugListener(std::function<void(const char*)> listener);

}  // namespace sys
