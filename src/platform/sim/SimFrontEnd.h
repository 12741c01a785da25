#pragma once
// A whole headless platform for one dialog: a virtual clock that drives the dialog's timers
// and the performance counter, scripted user input, and a record of what the program showed
// (message boxes, debug lines, titles). Nothing waits on the wall clock: time passes only in
// advance(). UI thread only.
//
// While it exists it stands in for the platform: it installs its clock, a private namespace
// of instance locks (unless told to use the system's) and the message box handler, listens to the
// debug output, and has sound devices open on the manual output, which it pulls as virtual time
// passes (44100 frames a second, so the players' positions follow virtual time to the frame); the
// destructor puts the previous ones back. One at a time.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sim/PrivateLocks.h"
#include "platform/sound/ManualOutput.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"

namespace sim {

struct ShownBox {
    double atMs = 0;  // virtual time when shown
    std::string caption;
    std::string text;
    unsigned icon = 0;
    bool owned = false;
};

struct DebugLine {
    double atMs = 0;
    std::string text;  // one text as written (may hold no newline, or several)
};

class SimFrontEnd : public ui::FrontEnd {
  public:
    // Whose instance locks the program takes: a namespace private to this front end (tests
    // side by side never meet), or the system's, shared with every running copy (a scripted
    // session beside a window or another session must not take the same number).
    enum class Locks { Private, System };
    explicit SimFrontEnd(Locks locks = Locks::Private);
    ~SimFrontEnd() override;
    SimFrontEnd(const SimFrontEnd&) = delete;
    SimFrontEnd& operator=(const SimFrontEnd&) = delete;

    // Binds the dialog (before its create()); it must outlive this front end's use of it.
    void attach(ui::Dialog& dialog);
    ui::Dialog& dialog() { return *dialog_; }

    // ---- time ---------------------------------------------------------------------------
    sys::VirtualClock& clock() { return clock_; }
    double nowMs() const { return clock_.nowMs(); }
    // Lets ms of virtual time pass; every timer that falls due fires, in deadline order
    // (equal deadlines: lower id first). Stops firing once quit has been posted.
    void advance(double ms);
    // Runs action when virtual time reaches atMs (also inside a message that lets the clock
    // move, such as the hot-key retry). Actions due at the same time run in the order given.
    void at(double atMs, std::function<void()> action);
    // The sound the devices played since this front end was made (see sound::ManualOutput:
    // keep() to record it, writeWav() to save it).
    sound::ManualOutput& soundOutput() { return *sound_; }
    // Called whenever virtual time moves, with the new time in ns (the sound output pulls
    // its frames here).
    void addTimeListener(std::function<void(std::int64_t)> listener);

    // ---- input --------------------------------------------------------------------------
    void pressButton(int id) { dialog_->pressButton(id); }
    void releaseButton(int id, bool overIt = true) { dialog_->releaseButton(id, overIt); }
    void click(int id) { dialog_->click(id); }
    void setSlider(int id, int position) { dialog_->userSetSlider(id, position); }
    void select(int id, int index) { dialog_->userSelect(id, index); }
    // Chooses the entry with exactly this text; false when there is none.
    bool selectText(int id, const std::string& text);
    // Returns whether a hot key consumed it (false: the focused control would get it).
    bool keyDown(int vk) { return dialog_->keyDown(vk); }
    void keyUp(int vk) { dialog_->keyUp(vk); }
    // A button of the mouse goes down with the cursor at p in the client pixels of the
    // control (a push button or check box takes the press; anything else lets it through to
    // the dialog). The cursor stays there until moved.
    void mouseDown(int controlId, ui::Point p, bool left = true);
    void mouseMove(int controlId, ui::Point p);
    void mouseUp(bool left = true);
    void dropFiles(const std::vector<std::string>& paths) { dialog_->dropFiles(paths); }
    // The modifier keys (ui::ModShift, ModControl, ModAlt) the window system holds, whichever
    // window has the focus: keys pressed before the dialog became active, for instance.
    void holdModifiers(unsigned modifiers) { modifiers_ = modifiers; }
    void activate() { dialog_->activate(true); }
    void deactivate() { dialog_->activate(false); }
    void close() { dialog_->requestClose(); }

    // ---- what the program showed ----------------------------------------------------------
    const std::vector<ShownBox>& messageBoxes() const { return boxes_; }
    // Debug texts may come from any thread; these return copies.
    std::vector<DebugLine> debugLines() const;
    std::string debugText() const;  // every debug text, concatenated
    const std::vector<std::string>& titles() const { return titles_; }  // each change
    PrivateLocks& locks() { return locks_; }
    int iconId() const { return iconId_; }
    void setIcon(int resourceId) { iconId_ = resourceId; }
    // Called when a box is shown (after it is recorded); the box is answered on return.
    void setBoxListener(std::function<void(const ShownBox&)> listener) {
        boxListener_ = std::move(listener);
    }

    // ---- ui::FrontEnd -------------------------------------------------------------------
    void messageBox(const std::string& caption, const std::string& text, unsigned icon,
                    bool owned) override;
    ui::Point cursorInControl(int controlId) override;
    std::optional<unsigned> modifierKeys() override { return modifiers_; }
    void titleChanged() override;
    void timersChanged() override;
    // Runs the pump listener (a test's close request in the middle of a load).
    void pumpMessages() override {
        if (pumpListener_) pumpListener_();
    }
    void setPumpListener(std::function<void()> listener) { pumpListener_ = std::move(listener); }

  private:
    struct TimerState {
        unsigned periodMs = 0;
        std::int64_t deadlineNs = 0;
    };
    struct Scheduled {
        std::int64_t atNs;
        std::uint64_t order;
        std::function<void()> action;
    };
    ui::Point controlOrigin(int controlId) const;  // dialog client pixels
    int buttonAt(ui::Point dialogPoint) const;     // -1 when no button is there
    void timePassed(std::int64_t nowNs);

    ui::Dialog* dialog_ = nullptr;
    sys::VirtualClock clock_;
    sys::Clock* previousClock_ = nullptr;
    PrivateLocks locks_;
    sys::LockSpace* previousLocks_ = nullptr;
    ui::MessageBoxHandler previousHandler_;
    std::map<int, TimerState> timers_;
    std::vector<Scheduled> scheduled_;
    std::uint64_t scheduleOrder_ = 0;
    std::vector<std::function<void(std::int64_t)>> timeListeners_;
    sound::ManualOutput* sound_ = nullptr;
    std::uint64_t framesPulled_ = 0;  // by this front end, from virtual time 0
    std::vector<ShownBox> boxes_;
    std::function<void()> pumpListener_;
    mutable std::mutex debugMutex_;
    std::vector<DebugLine> debug_;        // guarded by debugMutex_
    std::atomic<std::int64_t> nowNs_{0};  // the clock's time, for other threads
    std::vector<std::string> titles_;
    std::function<void(const ShownBox&)> boxListener_;
    ui::Point cursor_;     // dialog client pixels
    int heldButton_ = -1;  // a button the mouse holds down
    unsigned modifiers_ = 0;
    int iconId_ = 0;
};

}  // namespace sim
