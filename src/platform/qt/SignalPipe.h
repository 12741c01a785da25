#pragma once
// SIGINT and SIGTERM turned into a callback on the UI thread: the handler writes a byte into
// a pipe, and the event loop reads it. While one exists, the two signals no longer end the
// process on their own; the previous handlers come back when it goes.
#include <functional>
#include <memory>

namespace qtui {

class SignalPipe {
  public:
    explicit SignalPipe(std::function<void()> onSignal);
    ~SignalPipe();
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qtui
