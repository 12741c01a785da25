// The control model: wiring to a front end and a procedure, the window, timers, the poll,
// the mouse, and input from a front end that is neither a key nor a control. UI thread only.
#include "platform/ui/Dialog.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/ui/ControlRules.h"
#include "platform/ui/MessageBox.h"

namespace ui {

Dialog::Dialog(const DialogTemplate& tmpl) : template_(tmpl) {
    title_ = template_.caption;
    for (const ControlSpec& row : template_.controls) {
        Control c;
        c.row = row;
        c.text = row.text;
        c.visible = (row.style & StyleHidden) == 0;
        // Several controls may share id -1 (pictures with no name); only the first is kept
        // addressable, which is all the system needs.
        if (controls_.count(row.id) != 0) continue;
        order_.push_back(row.id);
        controls_.emplace(row.id, std::move(c));
    }
}

void Dialog::setFrontEnd(FrontEnd* frontEnd) {
    frontEnd_ = frontEnd;
}

void Dialog::setProc(DialogProc proc) {
    proc_ = std::move(proc);
}

void Dialog::create() {
    send(Message{MessageKind::InitDialog, 0, 0, {}});
}

bool Dialog::send(const Message& message) {
    if (!proc_) return false;
    // A copy: the procedure may replace itself while it runs.
    DialogProc proc = proc_;
    return proc(*this, message);
}

std::vector<int> Dialog::controlIds() const {
    return order_;
}

bool Dialog::hasControl(int id) const {
    return controls_.count(id) != 0;
}

Control& Dialog::control(int id) {
    auto it = controls_.find(id);
    assert(it != controls_.end());
    return it->second;
}

const Control& Dialog::control(int id) const {
    auto it = controls_.find(id);
    assert(it != controls_.end());
    return it->second;
}

void Dialog::changed(int id) {
    if (frontEnd_ != nullptr) frontEnd_->controlChanged(id);
}

void Dialog::setTitle(const std::string& title) {
    if (title == title_) return;
    title_ = title;
    if (frontEnd_ != nullptr) frontEnd_->titleChanged();
}

void Dialog::postQuit(int code) {
    // The loop ends at the first quit message; a later one changes nothing.
    if (quitPosted_) return;
    quitPosted_ = true;
    quitCode_ = code;
    if (frontEnd_ != nullptr) frontEnd_->quitPosted();
}

void Dialog::messageBox(const std::string& caption, const std::string& text, unsigned icon,
                        bool owned) {
    if (frontEnd_ != nullptr) {
        frontEnd_->messageBox(caption, text, icon, owned);
    } else if (owned) {
        ShowOwnedMessageBox(caption, text, icon);
    } else {
        ShowMessageBox(caption, text, icon);
    }
}

void Dialog::setTimer(int id, unsigned periodMs) {
    timers_[id] = periodMs;
    if (frontEnd_ != nullptr) frontEnd_->timersChanged();
}

void Dialog::killTimer(int id) {
    if (timers_.erase(id) == 0) return;
    if (frontEnd_ != nullptr) frontEnd_->timersChanged();
}

void Dialog::fireTimer(int id) {
    if (timers_.count(id) == 0) return;
    const bool outer = polling_;
    polling_ = true;
    send(Message{MessageKind::Timer, id, 0, {}});
    polling_ = outer;
    if (!outer) endPoll();
}

void Dialog::endPoll() {
    std::fill(std::begin(keysSincePoll_), std::end(keysSincePoll_), false);
    // A modifier held at this poll counts at the next one too, even if it comes up before it:
    // a combination tapped across a poll (Ctrl seen at one, its letter at the next) is seen
    // whole once.
    for (int vk : {VkShift, VkControl, VkMenu}) keysSincePoll_[vk] = keys_[vk];
    std::fill(std::begin(mouseSincePoll_), std::end(mouseSincePoll_), false);
    for (auto& [id, c] : controls_) c.pushedSincePoll = false;
    polledModifiers_.reset();
}

void Dialog::setCapture() {
    if (captured_) return;
    captured_ = true;
    if (frontEnd_ != nullptr) frontEnd_->captureChanged();
}

void Dialog::releaseCapture() {
    if (!captured_) return;
    captured_ = false;
    if (frontEnd_ != nullptr) frontEnd_->captureChanged();
}

Point Dialog::cursorInControl(int controlId) const {
    if (frontEnd_ == nullptr) return Point{};
    return frontEnd_->cursorInControl(controlId);
}

Point Dialog::clientSize(int controlId) const {
    if (!hasControl(controlId)) return Point{};
    const ControlSpec& s = control(controlId).row;
    if (s.kind == ControlKind::Picture && s.bitmapWidth > 0 && s.bitmapHeight > 0) {
        return Point{s.bitmapWidth, s.bitmapHeight};
    }
    return Point{static_cast<int>(std::lround(s.width * PixelsPerUnitX)),
                 static_cast<int>(std::lround(s.height * PixelsPerUnitY))};
}

void Dialog::mouseButton(bool left, bool down) {
    MessageKind kind = left ? (down ? MessageKind::LButtonDown : MessageKind::LButtonUp)
                            : (down ? MessageKind::RButtonDown : MessageKind::RButtonUp);
    if (down) mouseSincePoll_[left ? 0 : 1] = true;
    send(Message{kind, 0, 0, {}});
}

void Dialog::dropFiles(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    send(Message{MessageKind::DropFiles, 0, 0, paths});
}

bool Dialog::dropWouldLoad() {
    return send(Message{MessageKind::DropQuery, 0, 0, {}});
}

void Dialog::requestClose() {
    send(Message{MessageKind::Close, 0, 0, {}});
}

void Dialog::pumpMessages() {
    if (frontEnd_ != nullptr) frontEnd_->pumpMessages();
}

}  // namespace ui
