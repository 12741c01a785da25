/*
 * Runs a scripted session of the main dialog headless. The script is parsed and its actions are
 * driven through the simulated front end in virtual time. Each deck-timer tick, debug line and
 * message box can be written to the log as one JSON line. Session owns the dialog, the simulated
 * front end and a Controller, and wraps MainDialogProc so every deck tick is followed by
 * controller and log work. RunScriptSession checks every input file before building the session,
 * and writes the kept sound only after the session is gone and the deck player closed.
 */
#include "app/ScriptSession.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/ControlIds.h"
#include "app/Controller.h"
#include "app/ControllerOptions.h"
#include "app/MainDialog.h"
#include "app/MainDialogTemplate.h"
#include "app/Script.h"
#include "app/SessionLog.h"
#include "app/UiState.h"
#include "audio/DeckPlayer.h"
#include "deck/Platter.h"
#include "platform/sim/SimFrontEnd.h"
#include "platform/sound/ManualOutput.h"
#include "platform/ui/Dialog.h"

namespace {

// Holds the same value as DeckTimerId; afterTick runs only on timer messages with this id.
constexpr int DeckTimer = 0;

// Decides how Click is carried out: push buttons get a press and a release, other controls get a
// click.
bool IsPushButton(const ui::Dialog& dialog, int id) {
    return dialog.control(id).row.kind == ui::ControlKind::PushButton;
}

// Writes the deck's state after one tick of the deck timer.
void LogTick(SessionLog& log, double t, const ui::Dialog& dialog) {
    // The deck's numbers come first, then the readout texts and the window title as they stand
    // after the tick has been handled.
    log.begin(t);
    log.field("platterRpm", static_cast<double>(platter.platterRpm));
    log.field("rateHz", static_cast<long long>(deckPlayer.rateHz()));
    log.field("position", deckPlayer.position());
    log.field("lengthSeconds", deckPlayer.lengthSeconds());
    log.field("motorOn", platter.motorOn);
    log.field("cuePoint", static_cast<double>(platter.cuePoint));
    log.field("needleLifted", uiState.needleLifted);
    log.field("rpm", dialog.text(IDC_RPM));
    log.field("pitch", dialog.text(IDC_PITCH_TEXT));
    log.field("finePitch", dialog.text(IDC_FINE_PITCH_TEXT));
    log.field("elapsed", dialog.text(IDC_TIME_ELAPSED));
    log.field("remaining", dialog.text(IDC_TIME_REMAINING));
    log.field("total", dialog.text(IDC_TIME_TOTAL));
    log.field("bpm", dialog.text(IDC_BPM));
    log.field("title", dialog.title());
    log.end();
}

class Session {
  public:
    // Members are built in declaration order, so dialog_ exists before controller_ takes it.
    // Logged times count from startMs_, the simulated clock when the session was built.
    Session(SessionLog& log, const ControllerMap& map)
        : log_(log), dialog_(MainDialogTemplate()), controller_(dialog_, map) {
        startMs_ = sim_.nowMs();
        sim_.attach(dialog_);
        dialog_.setProc([this](ui::Dialog& d, const ui::Message& m) {
            const bool handled = MainDialogProc(d, m);
            // The controller and the log run after MainDialogProc has handled the tick, so they
            // see its results.
            if (m.kind == ui::MessageKind::Timer && m.id == DeckTimer) afterTick();
            return handled;
        });
        sim_.setBoxListener([this](const sim::ShownBox& box) {
            // Debug lines written before the box are logged first, keeping the log in time order.
            flushDebug();
            if (!log_.isOpen()) return;
            log_.begin(seconds(box.atMs));
            log_.object("messageBox", "caption", box.caption, "text", box.text);
            log_.end();
        });
    }

    // The entry's steps: create (start-up), icon, show; the window manager then activates it.
    void start() {
        dialog_.create();
        sim_.setIcon(IDI_REZO77);
        dialog_.show(true);
        // A quit posted during start-up skips the activation.
        if (!dialog_.quitPosted()) sim_.activate();
    }

    // Runs one action; false when it cannot be carried out (a list entry that is not there).
    bool run(const ScriptAction& a, std::string& error) {
        switch (a.verb) {
            case ScriptVerb::Wait:
                sim_.advance(a.seconds * 1000.0);
                break;
            case ScriptVerb::Drop:
                sim_.dropFiles(a.paths);
                break;
            case ScriptVerb::Press:
                sim_.pressButton(a.controlId);
                break;
            case ScriptVerb::Release:
                sim_.releaseButton(a.controlId);
                break;
            case ScriptVerb::Click:
                if (IsPushButton(dialog_, a.controlId)) {
                    sim_.pressButton(a.controlId);
                    sim_.releaseButton(a.controlId);
                } else {
                    sim_.click(a.controlId);
                }
                break;
            case ScriptVerb::Slider:
                sim_.setSlider(a.controlId, a.value);
                break;
            case ScriptVerb::Select:
                if (!sim_.selectText(a.controlId, a.text)) {
                    error = "no list entry \"" + a.text + "\"";
                    return false;
                }
                break;
            case ScriptVerb::KeyDown:
                sim_.keyDown(a.value);
                break;
            case ScriptVerb::KeyUp:
                sim_.keyUp(a.value);
                break;
            case ScriptVerb::MouseDown:
                // The cursor is remembered because the right-button verbs carry no position; they
                // reuse the last left press or move.
                cursor_ = {a.x, a.y};
                sim_.mouseDown(IDC_PLATTER, cursor_, true);
                break;
            case ScriptVerb::MouseMove:
                cursor_ = {a.x, a.y};
                sim_.mouseMove(IDC_PLATTER, cursor_);
                break;
            case ScriptVerb::MouseUp:
                sim_.mouseUp(true);
                break;
            case ScriptVerb::RightMouseDown:
                sim_.mouseDown(IDC_PLATTER, cursor_, false);
                break;
            case ScriptVerb::RightMouseUp:
                sim_.mouseUp(false);
                break;
            case ScriptVerb::Activate:
                sim_.activate();
                break;
            case ScriptVerb::Deactivate:
                sim_.deactivate();
                break;
            case ScriptVerb::Close:
                sim_.close();
                break;
            case ScriptVerb::Midi:
                // As if it came from a port at this moment.
                controller_.receive(std::vector<std::uint8_t>(a.midi.begin(), a.midi.end()).data(),
                                    a.midi.size(), sim_.nowMs());
                break;
        }
        return true;
    }

    // Closes the window if the script did not end the session itself, then logs the debug lines
    // written during the close.
    void finish() {
        if (!dialog_.quitPosted()) sim_.close();
        flushDebug();
    }

    bool quit() const { return dialog_.quitPosted(); }
    int quitCode() const { return dialog_.quitCode(); }

  private:
    double seconds(double ms) const { return (ms - startMs_) / 1000.0; }

    // The controller runs first, then pending debug lines, then the tick's state, so the state row
    // follows everything written during the tick.
    void afterTick() {
        controller_.afterTick();
        flushDebug();
        if (log_.isOpen()) LogTick(log_, seconds(sim_.nowMs()), dialog_);
    }

    // Debug texts are logged in the order written, before the tick or box that follows them.
    void flushDebug() {
        if (!log_.isOpen()) return;
        const std::vector<sim::DebugLine> lines = sim_.debugLines();
        // debugLogged_ indexes into the list from debugLines(), so each call logs only the lines
        // past those already written.
        for (; debugLogged_ < lines.size(); ++debugLogged_) {
            log_.begin(seconds(lines[debugLogged_].atMs));
            log_.field("debug", lines[debugLogged_].text);
            log_.end();
        }
    }

    SessionLog& log_;
    ui::Dialog dialog_;
    sim::SimFrontEnd sim_;  // after the dialog: goes first
    Controller controller_;
    double startMs_ = 0.0;
    std::size_t debugLogged_ = 0;
    ui::Point cursor_;
};

}  // namespace

// Returns 2 for an unreadable or bad script, mapping, log or render file, or for a failing action.
// Returns 1 when the session quits with a non-zero code, and 0 otherwise.
int RunScriptSession(const ScriptSessionOptions& options) {
    std::ifstream in(options.scriptPath, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "rezo77: cannot read the script %s\n", options.scriptPath.c_str());
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    const ScriptParseResult script = ParseScript(text.str());
    if (!script.ok) {
        std::fprintf(stderr, "rezo77: %s:%s\n", options.scriptPath.c_str(),
                     script.error.c_str() + 5);  // "line N: ..." -> "N: ..."
        return 2;
    }

    ControllerMap map;
    if (!options.controllerPath.empty() && !LoadControllerMap(options.controllerPath, map)) {
        return 2;
    }

    SessionLog log;
    if (!options.logPath.empty() && !log.open(options.logPath)) {
        std::fprintf(stderr, "rezo77: cannot write the log %s\n", options.logPath.c_str());
        return 2;
    }

    // The shared output keeps the played sound only when a render file is asked for. clearKept
    // first drops anything kept before.
    sound::ManualOutput& output = sound::TheManualOutput();
    output.clearKept();
    output.keep(!options.renderPath.empty());

    int status = 0;
    {
        // The session lives in its own block, so the dialog and front end are destroyed before
        // deckPlayer.close() and before the WAV is written.
        Session session(log, map);
        session.start();
        for (const ScriptAction& action : script.actions) {
            // Actions after a quit are skipped, so a Close in mid-script ends the run there.
            if (session.quit()) break;
            std::string error;
            if (!session.run(action, error)) {
                std::fprintf(stderr, "rezo77: %s:%d: %s\n", options.scriptPath.c_str(), action.line,
                             error.c_str());
                status = 2;
                break;
            }
        }
        session.finish();
        // An action error takes precedence over the quit code.
        if (status == 0 && session.quitCode() != 0) status = 1;
    }
    deckPlayer.close();

    if (!options.renderPath.empty() && !output.writeWav(options.renderPath)) {
        std::fprintf(stderr, "rezo77: cannot write %s\n", options.renderPath.c_str());
        status = status == 0 ? 2 : status;
    }
    output.keep(false);
    output.clearKept();
    return status;
}
