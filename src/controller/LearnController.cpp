#include "controller/LearnController.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "controller/ControllerLearning.h"
#include "platform/midi/MidiPorts.h"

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

// Whether the user pressed Enter (the rest of the line is read); waits at most ms.
bool EnterPressed(int ms) {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (poll(&in, 1, ms) <= 0) return false;
    char c = 0;
    while (read(STDIN_FILENO, &c, 1) == 1 && c != '\n') {
    }
    return true;
}

// Asks the question and listens until the step is over: Enter (skip: nothing heard), or once
// something was heard, quietMs without any message (a turn, a fader's travel). With quietMs 0
// the step is over as soon as `pressed` finds a press in what was heard, and what comes in the
// short wait after it is heard too.
using PressFound = std::function<bool(const HeardMessages&)>;
HeardMessages Listen(Listener& listener, const std::string& question, int quietMs,
                     const PressFound& pressed = {}) {
    listener.take();  // what came before the question does not count
    std::printf("%s\n", question.c_str());
    std::fflush(stdout);
    HeardMessages heard;
    Clock::time_point last{};
    while (true) {
        if (EnterPressed(20)) return {};
        const HeardMessages now = listener.take();
        if (!now.empty()) {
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
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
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
};

}  // namespace

int LearnController(const std::string& path) {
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
    std::printf("Listening to:");
    for (const std::string& name : ports.openInputs()) std::printf(" \"%s\"", name.c_str());
    std::printf(" and the virtual port \"%s\".\nPress Enter to skip a step.\n\n",
                midi::VirtualPortName);
    std::fflush(stdout);

    std::vector<ControllerBinding> bindings;

    auto pressFor = [&bindings](ControllerAction action) {
        return [&bindings, action](const HeardMessages& heard) {
            return LearnButton(heard, action, bindings).has_value();
        };
    };
    std::optional<ControllerBinding> touch =
        LearnButton(Listen(listener, "Touch the jog wheel's top without turning it, then let go.",
                           0, pressFor(ControllerAction::JogTouch)),
                    ControllerAction::JogTouch);
    std::optional<ControllerBinding> wheel =
        LearnWheel(Listen(listener, "Turn it clockwise one full turn, then stop.", 1500));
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
        if (auto b = LearnButton(Listen(listener, question, 0, pressFor(step.action)), step.action,
                                 bindings)) {
            bindings.push_back(*b);
        }
    }
    for (auto [action, name] : {std::pair{ControllerAction::Pitch, "the pitch fader"},
                                std::pair{ControllerAction::FinePitch, "a fine pitch control"}}) {
        const std::string question = std::string("Move ") + name + " from one end to the other.";
        if (auto b = LearnFader(Listen(listener, question, 1000), action, bindings)) {
            bindings.push_back(*b);
        }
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
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text.str();
    out.close();
    if (!out) {
        std::fprintf(stderr, "rezo77: cannot write %s\n", path.c_str());
        return 2;
    }
    std::printf("\nWrote %zu bindings to %s.\n", bindings.size(), path.c_str());
    return 0;
}
