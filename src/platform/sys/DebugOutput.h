#pragma once
// The debugger output: every diagnostic line of the program goes here, one text per call,
// exactly as given (no newline added). Two kinds:
// - debug texts (the temporary files' names, the MP3 header found and its format): what only
//   a debugger would see. They reach stderr only when asked for (--debug, or REZO77_DEBUG=1
//   in the environment);
// - problems (a file that cannot be read or created, a sound device that failed): always on
//   stderr.
// Both go to the listener (a scripted session's log) and to a capture, whatever is asked.
#include <functional>
#include <string>

namespace sys {

// Writes a debug text. Any thread.
void OutputDebugText(const char* text);
// Writes a problem's text: on stderr always. Any thread.
void OutputProblemText(const char* text);

// Whether debug texts go to stderr. At start: REZO77_DEBUG=1 in the environment.
void SetDebugOnStderr(bool on);
bool DebugOnStderr();

// While one exists, every text also goes to the sink (in call order). Not nested. With
// alsoStderr, texts go on to stderr as they would without a capture.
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
