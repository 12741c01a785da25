#include "controller/LearnController.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "controller/ControllerLearning.h"
#include "platform/midi/MidiPorts.h"
#include "platform/sys/CloseRequest.h"

namespace {

using Clock = std::chrono::steady_clock;

// The messages of every port, handed from RtMidi's threads to the dialogue.
class Listener {
  public:
    void push(const midi::MidiMessage& m) {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(m);
    }
    HeardMessages take() {
        std::lock_guard<std::mutex> lock(mutex_);
        HeardMessages taken(queue_.begin(), queue_.end());
        queue_.clear();
        return taken;
    }

  private:
    std::mutex mutex_;
    std::deque<midi::MidiMessage> queue_;
};

// The terminal's side of the dialogue: Enter skips a step; the end of the input (Ctrl+D) or a
// close signal (SIGINT, SIGTERM, SIGHUP) ends the whole dialogue at once.
class Terminal {
  public:
    enum class Heard { Nothing, Enter, Ended };

    // Waits at most ms for a line, the end of the input or a signal. Never blocks longer: a
    // line typed in part waits for its Enter without holding the dialogue.
    Heard wait(int ms) {
        if (ended()) return Heard::Ended;
        if (pendingEnters_ > 0) {
            --pendingEnters_;
            return Heard::Enter;
        }
        if (inputEnded_) return Heard::Ended;
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (poll(&in, 1, ms) <= 0) return ended() ? Heard::Ended : Heard::Nothing;
        char buffer[256];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) inputEnded_ = true;
        for (ssize_t i = 0; i < n; ++i) pendingEnters_ += buffer[i] == '\n' ? 1 : 0;
        return ended() ? Heard::Ended : wait(0);
    }
    // A close signal came: the dialogue ends at once.
    bool ended() const { return sys::CloseRequested() || (inputEnded_ && pendingEnters_ == 0); }
    bool signalled() const { return sys::CloseRequested(); }

  private:
    int pendingEnters_ = 0;
    bool inputEnded_ = false;
};

// Asks the question and listens until the step is over: Enter (skip: nothing heard), or once
// something was heard, quietMs without any message (a turn, a fader's travel). With quietMs 0
// the step is over as soon as `pressed` finds a press in what was heard, and what comes in the
// short wait after it is heard too. `each` sees every batch as it comes. Nothing when the
// dialogue ended meanwhile (terminal.ended()).
using PressFound = std::function<bool(const HeardMessages&)>;
using BatchSeen = std::function<void(const HeardMessages&)>;
HeardMessages Listen(Terminal& terminal, Listener& listener, const std::string& question,
                     int quietMs, const PressFound& pressed = {}, const BatchSeen& each = {}) {
    listener.take();  // what came before the question does not count
    std::printf("%s\n", question.c_str());
    std::fflush(stdout);
    HeardMessages heard;
    Clock::time_point last{};
    while (true) {
        const Terminal::Heard typed = terminal.wait(20);
        if (typed != Terminal::Heard::Nothing) return {};
        const HeardMessages now = listener.take();
        if (!now.empty()) {
            if (each) each(now);
            heard.insert(heard.end(), now.begin(), now.end());
            last = Clock::now();
            if (quietMs == 0 && pressed(heard)) break;
        }
        if (quietMs > 0 && !heard.empty() &&
            Clock::now() - last > std::chrono::milliseconds(quietMs)) {
            break;
        }
    }
    if (quietMs == 0) {
        // The press's release, and a note that came with a controller (a touch sensor's, while
        // the wheel moved a count), arrive in the next moments.
        const Clock::time_point until = Clock::now() + std::chrono::milliseconds(400);
        while (Clock::now() < until && !terminal.signalled()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (terminal.signalled()) return {};
        const HeardMessages after = listener.take();
        heard.insert(heard.end(), after.begin(), after.end());
    }
    return heard;
}

struct ButtonStep {
    ControllerAction action;
    const char* name;
};

const ButtonStep ButtonSteps[] = {
    {ControllerAction::Start, "Start"},
    {ControllerAction::Cue, "Cue"},
    {ControllerAction::SetCue, "Set Cue"},
    {ControllerAction::SetCueStart, "Set Cue at the track's start"},
    {ControllerAction::Nudge, "Nudge"},
    {ControllerAction::Twist, "Twist"},
    {ControllerAction::Beat, "Beat (tap tempo)"},
    {ControllerAction::BeatNewSeries, "Beat, starting a new series"},
    {ControllerAction::PickUp, "Pick Up"},
    {ControllerAction::Replace, "Replace"},
    {ControllerAction::JogToggle, "Jog (on/off)"},
    {ControllerAction::ReverseToggle, "Reverse Play (on/off)"},
    {ControllerAction::InvertToggle, "Invert Pitch Control (on/off)"},
    {ControllerAction::QuartzToggle, "Quartz Lock (on/off)"},
    {ControllerAction::TimecodeMode, "Timecode mode (absolute, relative, internal; with --timecode)"},
};

// The dialogue ended before its end: nothing is written. Returns the exit code.
int EndedEarly(const Terminal& terminal, const std::string& path) {
    std::printf("\n");
    std::fprintf(stderr, "rezo77: the dialogue was %s; nothing written to %s\n",
                 terminal.signalled() ? "stopped by a signal" : "ended (end of input)",
                 path.c_str());
    return 1;
}

}  // namespace

int LearnController(const std::string& path) {
    // As --record: an existing file (or a link standing at the path) is never overwritten.
    std::error_code error;
    if (std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found) {
        std::fprintf(stderr, "rezo77: %s exists; --learn-controller never overwrites a file\n",
                     path.c_str());
        return 2;
    }
    Terminal terminal;
    Listener listener;
    midi::MidiPorts ports("", [&listener](const midi::MidiMessage& m) { listener.push(m); });
    // Ports opened at start are listed below; later ones as they come (on the rescanning thread).
    std::atomic<bool> started{false};
    ports.setOpenedListener([&started](const std::string& name) {
        if (!started) return;
        std::printf("  (now listening to \"%s\" too)\n", name.c_str());
        std::fflush(stdout);
    });
    ports.start();
    started = true;
    if (!ports.virtualPortOpen() && ports.openInputs().empty()) {
        std::fprintf(stderr,
                     "rezo77: no MIDI system found (neither the ALSA sequencer nor a JACK "
                     "server)\n");
        return 1;
    }
    std::printf("%s\nPress Enter to skip a step.\n\n",
                ListeningLine(ports.openInputs(), midi::VirtualPortName).c_str());
    std::fflush(stdout);

    std::vector<ControllerBinding> bindings;

    auto pressFor = [&bindings](ControllerAction action) {
        return [&bindings, action](const HeardMessages& heard) {
            return LearnButton(heard, action, bindings).has_value();
        };
    };
    // A press of a button bound already is said, once per press.
    auto sayBound = [&bindings](const HeardMessages& batch) {
        if (auto b = BoundPress(batch, bindings)) {
            std::printf("  That button is bound already, to %s: press another (Enter skips).\n",
                        ControllerActionName(b->action));
            std::fflush(stdout);
        }
    };
    std::optional<ControllerBinding> touch = LearnButton(
        Listen(terminal, listener, "Touch the jog wheel's top without turning it, then let go.",
               0, pressFor(ControllerAction::JogTouch)),
        ControllerAction::JogTouch);
    if (terminal.ended()) return EndedEarly(terminal, path);
    std::optional<ControllerBinding> wheel = LearnWheel(
        Listen(terminal, listener, "Turn it clockwise one full turn, then stop.", 1500));
    if (terminal.ended()) return EndedEarly(terminal, path);
    if (wheel) {
        // Without a touch sensor the wheel counts as touched while it turns.
        wheel->autoTouch = !touch;
        std::printf("  %d counts per turn\n", wheel->ticksPerTurn);
        bindings.push_back(*wheel);
    }
    if (touch) bindings.push_back(*touch);

    for (const ButtonStep& step : ButtonSteps) {
        const std::string question =
            std::string("Press the button you want for ") + step.name + ".";
        const HeardMessages heard =
            Listen(terminal, listener, question, 0, pressFor(step.action), sayBound);
        if (terminal.ended()) return EndedEarly(terminal, path);
        if (auto b = LearnButton(heard, step.action, bindings)) bindings.push_back(*b);
    }
    for (auto [action, name] : {std::pair{ControllerAction::Pitch, "the pitch fader"},
                                std::pair{ControllerAction::FinePitch, "a fine pitch control"}}) {
        const std::string question = std::string("Move ") + name + " from one end to the other.";
        const HeardMessages heard = Listen(terminal, listener, question, 1000);
        if (terminal.ended()) return EndedEarly(terminal, path);
        if (auto b = LearnFader(heard, action, bindings)) bindings.push_back(*b);
    }
    if (bindings.empty()) {
        std::fprintf(stderr, "rezo77: nothing was learnt; nothing written to %s\n", path.c_str());
        return 1;
    }

    std::ostringstream text;
    text << "# REZO77 controller mapping, written by --learn-controller.\n"
         << "# ACTION MESSAGE CHANNEL NUMBER [key=value ...]; see docs/controllers.md.\n";
    const std::vector<std::string> inputs = ports.openInputs();
    if (!inputs.empty()) {
        text << "# To open only this controller, keep a part of its port's name:\n";
        for (const std::string& name : inputs) text << "# port " << name << "\n";
    }
    for (const ControllerBinding& b : bindings) text << ControllerBindingLine(b) << "\n";
    const std::string written = text.str();
    if (terminal.signalled()) return EndedEarly(terminal, path);
    // O_EXCL: a file that appeared meanwhile is not overwritten either.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        std::fprintf(stderr, "rezo77: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return 2;
    }
    const char* at = written.data();
    std::size_t left = written.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    const int writeError = left > 0 ? (errno != 0 ? errno : ENOSPC) : 0;
    const bool closed = ::close(fd) == 0;
    if (writeError != 0 || !closed || terminal.signalled()) {
        // Nothing half written stays behind, nor a file the signal said not to finish.
        ::unlink(path.c_str());
        if (terminal.signalled()) return EndedEarly(terminal, path);
        std::fprintf(stderr, "rezo77: cannot write %s: %s\n", path.c_str(),
                     std::strerror(writeError != 0 ? writeError : errno));
        return 2;
    }
    std::printf("\nWrote %zu bindings to %s.\n", bindings.size(), path.c_str());
    return 0;
}
