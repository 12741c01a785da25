#pragma once
// The close signals (SIGINT, SIGTERM, SIGHUP; see sys/CloseRequest.h) turned into a callback
// on the UI thread: the event loop watches the pipe that the signal handlers write to, and so
// do the nested loops of a message box and of a load's pumping. The handlers themselves are
// installed by the program's entry, before anything else.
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
