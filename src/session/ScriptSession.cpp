#include "session/ScriptSession.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "audio/DeckPlayer.h"
#include "controller/Controller.h"
#include "controller/ControllerOptions.h"
#include "deck/Deck.h"
#include "platform/sim/SimFrontEnd.h"
#include "platform/sound/ManualOutput.h"
#include "platform/sys/CloseRequest.h"
#include "platform/ui/Dialog.h"
#include "session/Script.h"
#include "session/SessionLog.h"
#include "window/ControlIds.h"
#include "window/ControlSetup.h"
#include "window/MainDialog.h"
#include "window/MainDialogTemplate.h"

namespace {

// A script is a text of actions, never this long: a longer one is refused unread.
constexpr std::size_t MaxScriptBytes = 16u << 20;
// A long wait goes in steps of this much virtual time, so that a close signal is seen.
constexpr double WaitStepMs = 10000.0;

bool IsPushButton(const ui::Dialog& dialog, int id) {
    return dialog.control(id).row.kind == ui::ControlKind::PushButton;
}

// Writes the deck's state after one tick of the deck timer.
void LogTick(SessionLog& log, double t, const Deck& deck, const ui::Dialog& dialog) {
    const Platter& platter = deck.platter;
    log.begin(t);
    log.field("platterRpm", static_cast<double>(platter.platterRpm));
    log.field("rateHz", static_cast<long long>(deckPlayer.rateHz()));
    log.field("position", deckPlayer.position());
    log.field("lengthSeconds", deckPlayer.lengthSeconds());
    log.field("motorOn", platter.motorOn);
    log.field("cuePoint", static_cast<double>(platter.cuePoint));
    log.field("needleLifted", deck.needleLifted);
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
    Session(SessionLog& log, const ControllerMap& map)
        : log_(log), dialog_(MainDialogTemplate()), controller_(dialog_, deck_, map) {
        startMs_ = sim_.nowMs();
        sim_.attach(dialog_);
        dialog_.setProc(MainDialogProcFor(deck_, [this] { afterTick(); }));
        sim_.setBoxListener([this](const sim::ShownBox& box) {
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
        if (!dialog_.quitPosted()) sim_.activate();
    }

    // Runs one action; false when it cannot be carried out (a list entry that is not there).
    bool run(const ScriptAction& a, std::string& error) {
        switch (a.verb) {
            case ScriptVerb::Wait: {
                double leftMs = a.seconds * 1000.0;
                for (; leftMs > WaitStepMs && !stopping(); leftMs -= WaitStepMs) {
                    sim_.advance(WaitStepMs);
                }
                if (!stopping()) sim_.advance(leftMs);
                break;
            }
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

    void finish() {
        if (!dialog_.quitPosted()) sim_.close();
        flushDebug();
    }

    // Every `select` line names an entry of its list: the lists as the start-up fills them,
    // filled here on a dialog of their own before anything runs (the session's own output is
    // selected by now). 0, else 2 after saying which line does not.
    static int CheckSelects(const std::vector<ScriptAction>& actions, const std::string& path) {
        ui::Dialog lists(MainDialogTemplate());
        FillCodecList(lists, IDC_CODEC);
        FillDeviceList(lists, IDC_DEVICE);
        int status = 0;
        for (const ScriptAction& a : actions) {
            if (a.verb != ScriptVerb::Select) continue;
            bool found = false;
            for (const auto& item : lists.control(a.controlId).items) found |= item.text == a.text;
            if (found) continue;
            std::fprintf(stderr, "rezo77: %s:%d: no list entry \"%s\"\n", path.c_str(), a.line,
                         a.text.c_str());
            status = 2;
            break;
        }
        FreeDeviceListData(lists, IDC_DEVICE);
        return status;
    }

    bool quit() const { return dialog_.quitPosted(); }
    // A close signal arrived (SIGINT, SIGTERM, SIGHUP) or the program has quit.
    bool stopping() const { return dialog_.quitPosted() || sys::CloseRequested(); }
    int quitCode() const { return dialog_.quitCode(); }

  private:
    double seconds(double ms) const { return (ms - startMs_) / 1000.0; }

    void afterTick() {
        controller_.afterTick();
        flushDebug();
        if (log_.isOpen()) LogTick(log_, seconds(sim_.nowMs()), deck_, dialog_);
    }

    // Debug texts are logged in the order written, before the tick or box that follows them.
    void flushDebug() {
        if (!log_.isOpen()) return;
        const std::vector<sim::DebugLine> lines = sim_.debugLines();
        for (; debugLogged_ < lines.size(); ++debugLogged_) {
            log_.begin(seconds(lines[debugLogged_].atMs));
            log_.field("debug", lines[debugLogged_].text);
            log_.end();
        }
    }

    SessionLog& log_;
    Deck deck_;  // outlives the dialog that plays it
    ui::Dialog dialog_;
    // After the dialog: goes first. The instance numbers are the machine's, shared with the
    // windows and the other sessions running, so that no two share temporary files.
    sim::SimFrontEnd sim_{sim::SimFrontEnd::Locks::System};
    Controller controller_;
    double startMs_ = 0.0;
    std::size_t debugLogged_ = 0;
    ui::Point cursor_;
};

// Reads the whole script: a regular file of at most MaxScriptBytes (a folder, a device such
// as /dev/zero or a FIFO is refused before anything is read). False after saying why.
bool ReadScript(const std::string& path, std::string& text) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        std::fprintf(stderr, "rezo77: cannot read the script %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "rezo77: the script %s is not a regular file\n", path.c_str());
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "rezo77: cannot read the script %s\n", path.c_str());
        return false;
    }
    // Never much past the limit, even from a file that keeps growing.
    text.clear();
    char buffer[64 * 1024];
    while (text.size() <= MaxScriptBytes && (in.read(buffer, sizeof buffer) || in.gcount() > 0)) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    if (text.size() > MaxScriptBytes) {
        std::fprintf(stderr, "rezo77: the script %s is longer than %zu MiB\n", path.c_str(),
                     MaxScriptBytes >> 20);
        return false;
    }
    return true;
}

}  // namespace

int RunScriptSession(const ScriptSessionOptions& options) {
    std::string text;
    if (!ReadScript(options.scriptPath, text)) return 2;
    const ScriptParseResult script = ParseScript(text);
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
    sound::ManualOutput& output = sound::TheManualOutput();
    int status = 0;
    bool played = false;
    {
        Session session(log, map);
        // Whatever can be found wrong is found before the first action, and before the
        // render and the recording are made: a usage error leaves no file of either behind.
        status = Session::CheckSelects(script.actions, options.scriptPath);
        if (status == 0 && !options.logPath.empty() && !log.open(options.logPath)) {
            std::fprintf(stderr, "rezo77: cannot write the log %s\n", options.logPath.c_str());
            return 2;
        }
        if (status == 0 && !options.renderPath.empty()) {
            if (const int code = output.renderTo(options.renderPath); code != 0) {
                std::fprintf(stderr, "rezo77: cannot write %s: %s\n", options.renderPath.c_str(),
                             std::strerror(code));
                status = 2;
            }
        }
        if (status == 0 && options.beforeFirstAction) {
            status = options.beforeFirstAction();
            if (status != 0 && !options.renderPath.empty()) {
                output.endRender();
                std::remove(options.renderPath.c_str());
            }
        }
        played = status == 0;
        if (played) session.start();
        for (const ScriptAction& action : script.actions) {
            if (status != 0 || session.stopping()) break;
            std::string error;
            if (!session.run(action, error)) {
                std::fprintf(stderr, "rezo77: %s:%d: %s\n", options.scriptPath.c_str(), action.line,
                             error.c_str());
                status = 2;
                break;
            }
        }
        // The shut-down sequence, unless it ran: the temporary files go.
        if (played) session.finish();
        // In a session only a signal asks for a close this way (the script's own close is
        // never inside a load).
        const bool interrupted = sys::CloseRequested();
        if (played && status == 0 && session.quitCode() != 0) status = 1;
        if (played && interrupted) {
            std::fprintf(stderr, "rezo77: %s: stopped by a signal\n", options.scriptPath.c_str());
            if (status == 0) status = 1;
        }
    }
    deckPlayer.close();
    if (!played) {
        // Nothing ran: the log made for it goes too.
        if (log.isOpen()) {
            log.close();
            std::remove(options.logPath.c_str());
        }
        return status;
    }

    // A render that stopped short said why when it stopped.
    if (!options.renderPath.empty() && output.endRender() != 0) status = status == 0 ? 2 : status;
    return status;
}
