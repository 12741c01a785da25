/*
 * Drives a dialog in simulated time for tests. advance() steps a manual clock from one timer
 * deadline to the next and fires the dialog's timers. Every clock step goes through timePassed,
 * which pulls the matching sound frames, tells the time listeners and runs the actions queued with
 * at(). Mouse input is replayed against the control layout, so presses reach either a button or
 * the dialog. Message boxes, titles and debug output are recorded instead of shown. The
 * constructor replaces the process-wide clock, lock space, message box handler, sound output and
 * debug listener, and the destructor undoes each replacement.
 */
#include "platform/sim/SimFrontEnd.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "platform/sys/DebugOutput.h"

namespace sim {

namespace {
constexpr std::int64_t NsPerMs = 1'000'000;
// What one read of the tick count costs: the work of one pass of a loop that waits on it.
constexpr std::int64_t TickReadCostNs = 100'000;
constexpr std::int64_t OutputRate = 44100;  // frames per second of every sound device
}  // namespace

SimFrontEnd::SimFrontEnd(Locks locks) {
    sound_ = &sound::UseManualOutput();
    clock_.setTickReadCostNs(TickReadCostNs);
    // Every clock step, including those charged for reading the tick count, goes through
    // timePassed.
    clock_.setAdvanceListener([this](std::int64_t nowNs) { timePassed(nowNs); });
    previousClock_ = sys::SetClock(&clock_);
    previousLocks_ = sys::SetLockSpace(locks == Locks::Private ? &locks_ : nullptr);
    previousHandler_ = ui::SetMessageBoxHandler(
        [this](const std::string& caption, const std::string& text, unsigned icon, bool owned) {
            messageBox(caption, text, icon, owned);
        });
    sys::SetDebugListener([this](const char* text) {
        std::lock_guard<std::mutex> lock(debugMutex_);
        // The line is stamped in milliseconds from the atomic nowNs_, and the list is guarded by
        // the same mutex that debugLines and debugText take.
        debug_.push_back(DebugLine{static_cast<double>(nowNs_.load()) / 1e6, text});
    });
}

SimFrontEnd::~SimFrontEnd() {
    sys::SetDebugListener(nullptr);
    ui::SetMessageBoxHandler(std::move(previousHandler_));
    sys::SetLockSpace(previousLocks_);
    sys::SetClock(previousClock_);
    sound::UseSystemOutput();
    // The dialog is detached only if it still points at this front end.
    if (dialog_ != nullptr && dialog_->frontEnd() == this) dialog_->setFrontEnd(nullptr);
}

void SimFrontEnd::attach(ui::Dialog& dialog) {
    dialog_ = &dialog;
    dialog.setFrontEnd(this);
}

// ---- time -------------------------------------------------------------------------------

void SimFrontEnd::advance(double ms) {
    assert(dialog_ != nullptr);
    // Rounded to whole nanoseconds: 1.5 ms becomes 1,500,000 ns past now.
    const std::int64_t targetNs =
        clock_.nowNs() + static_cast<std::int64_t>(std::llround(ms * 1e6));
    while (!dialog_->quitPosted()) {
        int dueId = 0;
        // The earliest deadline wins, and on a tie the first timer in iteration order wins. With
        // no timers dueNs stays at the maximum, and the check below ends the loop.
        std::int64_t dueNs = std::numeric_limits<std::int64_t>::max();
        for (const auto& [id, t] : timers_) {
            if (t.deadlineNs < dueNs) {
                dueNs = t.deadlineNs;
                dueId = id;
            }
        }
        if (dueNs > targetNs) break;
        // This step can run scheduled actions, and those may kill the timer or post quit, so both
        // are checked again.
        if (dueNs > clock_.nowNs()) clock_.advanceNs(dueNs - clock_.nowNs());
        if (dialog_->quitPosted()) break;  // an action run by the clock ended the program
        auto it = timers_.find(dueId);
        if (it == timers_.end()) continue;  // an action run by the clock killed it
        // The next deadline is set before the message runs, so that a message that kills or
        // sets the timer wins. A timer that fell behind (a long message) fires once, not once
        // per missed period.
        TimerState& t = it->second;
        // A zero period counts as 1 ms, so the timer cannot fire forever at one instant. A
        // deadline of 100 ms with a 30 ms period moves to 130 ms.
        const std::int64_t periodNs = static_cast<std::int64_t>(std::max(1u, t.periodMs)) * NsPerMs;
        t.deadlineNs += periodNs;
        dialog_->fireTimer(dueId);
        it = timers_.find(dueId);
        // If the message ran the clock past the new deadline, say to 200 ms against 130 ms, the
        // next deadline is 230 ms.
        if (it != timers_.end() && it->second.deadlineNs <= clock_.nowNs()) {
            it->second.deadlineNs = clock_.nowNs() + periodNs;
        }
    }
    // The clock always ends at the target, even when no timer was due.
    if (targetNs > clock_.nowNs()) clock_.advanceNs(targetNs - clock_.nowNs());
}

void SimFrontEnd::at(double atMs, std::function<void()> action) {
    // order breaks ties between equal times, so the action queued first runs first.
    scheduled_.push_back(Scheduled{static_cast<std::int64_t>(std::llround(atMs * 1e6)),
                                   scheduleOrder_++, std::move(action)});
    timePassed(clock_.nowNs());  // already due: runs now
}

void SimFrontEnd::addTimeListener(std::function<void(std::int64_t)> listener) {
    timeListeners_.push_back(std::move(listener));
}

void SimFrontEnd::timePassed(std::int64_t nowNs) {
    nowNs_.store(nowNs);
    // The sound devices play what this much time holds, to the frame.
    const auto due =
        static_cast<std::uint64_t>(static_cast<__int128>(nowNs) * OutputRate / 1'000'000'000);
    // Only the frames since the last pull are asked for, so no frame is pulled twice.
    if (due > framesPulled_) {
        sound_->pull(static_cast<std::size_t>(due - framesPulled_));
        framesPulled_ = due;
    }
    for (auto& listener : timeListeners_) listener(nowNs);
    // The queue is scanned again after each action, because an action may queue another that is
    // already due.
    for (;;) {
        auto due = scheduled_.end();
        for (auto it = scheduled_.begin(); it != scheduled_.end(); ++it) {
            if (it->atNs > nowNs) continue;
            if (due == scheduled_.end() || it->atNs < due->atNs ||
                (it->atNs == due->atNs && it->order < due->order)) {
                due = it;
            }
        }
        if (due == scheduled_.end()) break;
        std::function<void()> action = std::move(due->action);
        // The action is erased before it runs, so an at() called from inside it, which re-enters
        // here, cannot run it a second time.
        scheduled_.erase(due);
        action();
    }
}

void SimFrontEnd::timersChanged() {
    const auto& live = dialog_->timers();
    for (auto it = timers_.begin(); it != timers_.end();) {
        // A timer the dialog no longer has is dropped together with its deadline.
        it = live.count(it->first) == 0 ? timers_.erase(it) : std::next(it);
    }
    for (const auto& [id, period] : live) {
        auto it = timers_.find(id);
        // A new timer, or one whose period changed, counts from now. An unchanged timer keeps its
        // deadline.
        if (it == timers_.end() || it->second.periodMs != period) {
            timers_[id] =
                TimerState{period, clock_.nowNs() + static_cast<std::int64_t>(period) * NsPerMs};
        }
    }
}

// ---- input ------------------------------------------------------------------------------

bool SimFrontEnd::selectText(int id, const std::string& text) {
    if (!dialog_->hasControl(id)) return false;
    const auto& items = dialog_->control(id).items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The first item whose text matches exactly is chosen. An unknown control or a text with
        // no match gives false.
        if (items[i].text == text) {
            dialog_->userSelect(id, static_cast<int>(i));
            return true;
        }
    }
    return false;
}

ui::Point SimFrontEnd::controlOrigin(int controlId) const {
    // An unknown control sits at (0, 0).
    if (!dialog_->hasControl(controlId)) return ui::Point{};
    const ui::ControlSpec& s = dialog_->control(controlId).row;
    return ui::Point{static_cast<int>(std::lround(s.x * ui::PixelsPerUnitX)),
                     static_cast<int>(std::lround(s.y * ui::PixelsPerUnitY))};
}

// Gives the id of a visible button under p. It gives -2 over a list, a slider or a progress bar,
// and -1 elsewhere. Controls of other kinds are looked through to the ones beneath them.
int SimFrontEnd::buttonAt(ui::Point p) const {
    // The topmost control is the last created; only visible buttons take the mouse.
    const std::vector<int> ids = dialog_->controlIds();
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        const ui::Control& c = dialog_->control(*it);
        if (!c.visible) continue;
        const ui::Point o = controlOrigin(*it);
        const ui::Point size = dialog_->clientSize(*it);
        // Each control's area is half-open, so its right and bottom edges belong to the next
        // pixel.
        if (p.x < o.x || p.y < o.y || p.x >= o.x + size.x || p.y >= o.y + size.y) continue;
        const ui::ControlKind k = c.row.kind;
        if (k == ui::ControlKind::PushButton || k == ui::ControlKind::CheckBox ||
            k == ui::ControlKind::RadioButton) {
            return *it;
        }
        if (k == ui::ControlKind::ComboList || k == ui::ControlKind::Slider ||
            k == ui::ControlKind::ProgressBar) {
            return -2;  // takes the mouse itself, passes nothing to the dialog
        }
    }
    return -1;
}

void SimFrontEnd::mouseDown(int controlId, ui::Point p, bool left) {
    // The cursor is moved first, so the hit test below sees where the press happened.
    mouseMove(controlId, p);
    const int target = buttonAt(cursor_);
    if (target == -2) return;
    if (target >= 0) {
        // Only a left press takes a button, and only while no other button is held. Any other
        // press over a button does nothing.
        if (left && heldButton_ < 0) {
            heldButton_ = target;
            dialog_->pressButton(target);
        }
        return;
    }
    // A press over no control that takes the mouse goes to the dialog.
    dialog_->mouseButton(left, true);
}

void SimFrontEnd::mouseMove(int controlId, ui::Point p) {
    const ui::Point o = controlOrigin(controlId);
    // p is relative to the control, so it is turned into window coordinates.
    cursor_ = ui::Point{o.x + p.x, o.y + p.y};
    // While a button is held, the dialog learns whether the pointer is over it, so the button can
    // show pressed or released.
    if (heldButton_ >= 0)
        dialog_->moveOverHeldButton(heldButton_, buttonAt(cursor_) == heldButton_);
}

void SimFrontEnd::mouseUp(bool left) {
    if (left && heldButton_ >= 0) {
        const int id = heldButton_;
        heldButton_ = -1;
        // The second argument says whether the release happened over the held button itself.
        dialog_->releaseButton(id, buttonAt(cursor_) == id);
        return;
    }
    // With the mouse captured the release reaches the dialog wherever the cursor is; without
    // it, a release over a button does not.
    if (!dialog_->hasCapture() && buttonAt(cursor_) != -1) return;
    dialog_->mouseButton(left, false);
}

// ---- what the program showed ------------------------------------------------------------

std::vector<DebugLine> SimFrontEnd::debugLines() const {
    std::lock_guard<std::mutex> lock(debugMutex_);
    // A copy taken under the lock, so the caller can read it while other threads go on adding
    // lines.
    return debug_;
}

std::string SimFrontEnd::debugText() const {
    std::lock_guard<std::mutex> lock(debugMutex_);
    std::string all;
    // Lines are joined with no separator in between.
    for (const DebugLine& line : debug_) all += line.text;
    return all;
}

void SimFrontEnd::messageBox(const std::string& caption, const std::string& text, unsigned icon,
                             bool owned) {
    boxes_.push_back(ShownBox{clock_.nowMs(), caption, text, icon, owned});
    // The listener gets the record just stored at the back of the list.
    if (boxListener_) boxListener_(boxes_.back());
}

ui::Point SimFrontEnd::cursorInControl(int controlId) {
    // The inverse of mouseMove: window coordinates relative to the control's origin.
    const ui::Point o = controlOrigin(controlId);
    return ui::Point{cursor_.x - o.x, cursor_.y - o.y};
}

void SimFrontEnd::titleChanged() {
    // Every change is kept, in order, not just the latest title.
    titles_.push_back(dialog_->title());
}

}  // namespace sim
