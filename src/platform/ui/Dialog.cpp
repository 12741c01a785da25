// The control model: the state of every control, and the routing of input from a front end
// into messages for the dialog's procedure. UI thread only.
#include "platform/ui/Dialog.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/ui/MessageBox.h"

namespace ui {

namespace {

// Byte-wise order of two texts with ASCII letters folded to lower case.
int CompareNoCase(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool IsButtonKind(ControlKind kind) {
    return kind == ControlKind::PushButton || kind == ControlKind::CheckBox ||
           kind == ControlKind::RadioButton;
}

// Whether the user can reach the control at all.
bool Usable(const Control& c) {
    return c.visible && c.enabled;
}

}  // namespace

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

// ---- wiring ---------------------------------------------------------------------------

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

// ---- window ---------------------------------------------------------------------------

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

// ---- controls -------------------------------------------------------------------------

std::string Dialog::text(int id) const {
    return hasControl(id) ? control(id).text : std::string();
}

void Dialog::setText(int id, const std::string& text) {
    if (!hasControl(id)) return;
    Control& c = control(id);
    if (c.text == text) return;
    c.text = text;
    changed(id);
}

void Dialog::showControl(int id, bool on) {
    if (!hasControl(id)) return;
    Control& c = control(id);
    if (c.visible == on) return;
    c.visible = on;
    if (!on) letGo(c);
    changed(id);
}

void Dialog::enableControl(int id, bool on) {
    if (!hasControl(id)) return;
    Control& c = control(id);
    if (c.enabled == on) return;
    c.enabled = on;
    if (!on) letGo(c);
    changed(id);
}

bool Dialog::isPushed(int id) const {
    if (!hasControl(id)) return false;
    const Control& c = control(id);
    return c.pushed || c.pushedSincePoll;
}

bool Dialog::isHeld(int id) const {
    return hasControl(id) && control(id).held;
}

// A control the user can no longer reach lets go of the mouse, and a press it had not yet
// been polled for is void.
void Dialog::letGo(Control& c) {
    c.held = false;
    c.pushed = false;
    c.pushedSincePoll = false;
}

bool Dialog::isChecked(int id) const {
    return hasControl(id) && control(id).checked;
}

void Dialog::setChecked(int id, bool on) {
    if (!hasControl(id)) return;
    Control& c = control(id);
    if (c.checked == on) return;
    c.checked = on;
    changed(id);
}

void Dialog::setFont(int id, FontId font) {
    if (!hasControl(id)) return;
    control(id).font = font;
    changed(id);
}

int Dialog::sliderPosition(int id) const {
    return hasControl(id) ? control(id).position : 0;
}

void Dialog::setSliderRange(int id, int min, int max) {
    if (!hasControl(id)) return;
    Control& c = control(id);
    if (max < min) max = min;
    c.rangeMin = min;
    c.rangeMax = max;
    c.position = std::clamp(c.position, min, max);
    changed(id);
}

void Dialog::setSliderPosition(int id, int position) {
    if (!hasControl(id)) return;
    Control& c = control(id);
    c.position = std::clamp(position, c.rangeMin, c.rangeMax);
    changed(id);
}

int Dialog::addString(int id, const std::string& text) {
    if (!hasControl(id)) return -1;
    Control& c = control(id);
    std::size_t index = c.items.size();
    if ((c.row.style & StyleSorted) != 0) {
        // After any equal entries, before the first greater one.
        index = 0;
        while (index < c.items.size() && CompareNoCase(c.items[index].text, text) <= 0) ++index;
    }
    c.items.insert(c.items.begin() + static_cast<std::ptrdiff_t>(index), ListItem{text, 0});
    // The selection stays on its item when the insertion moves it.
    if (c.selection >= static_cast<int>(index)) ++c.selection;
    changed(id);
    return static_cast<int>(index);
}

void Dialog::setItemData(int id, int index, std::uintptr_t data) {
    if (!hasControl(id)) return;
    Control& c = control(id);
    if (index < 0 || index >= static_cast<int>(c.items.size())) return;
    c.items[static_cast<std::size_t>(index)].data = data;
}

std::uintptr_t Dialog::itemData(int id, int index) const {
    if (!hasControl(id)) return 0;
    const Control& c = control(id);
    if (index < 0 || index >= static_cast<int>(c.items.size())) return 0;
    return c.items[static_cast<std::size_t>(index)].data;
}

void Dialog::setCurSel(int id, int index) {
    if (!hasControl(id)) return;
    Control& c = control(id);
    if (index < 0 || index >= static_cast<int>(c.items.size())) index = -1;
    c.selection = index;
    // A drop-down list shows the selected entry as its text.
    c.text = index < 0 ? std::string() : c.items[static_cast<std::size_t>(index)].text;
    changed(id);
}

int Dialog::curSel(int id) const {
    return hasControl(id) ? control(id).selection : -1;
}

int Dialog::itemCount(int id) const {
    return hasControl(id) ? static_cast<int>(control(id).items.size()) : 0;
}

void Dialog::setProgressRange(int id, int min, int max) {
    setSliderRange(id, min, max);
}

void Dialog::setProgressPosition(int id, int position) {
    setSliderPosition(id, position);
}

// ---- timers ---------------------------------------------------------------------------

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

// ---- the poll -------------------------------------------------------------------------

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

// ---- mouse ----------------------------------------------------------------------------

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

// ---- keyboard -------------------------------------------------------------------------

bool Dialog::isKeyDown(int vk) const {
    if (vk < 0 || vk >= 256) return false;
    if (keys_[vk] || keysSincePoll_[vk] || deviceKeys_[vk]) return true;
    switch (vk) {
        case VkShift:
            return (windowSystemModifiers() & ModShift) != 0;
        case VkControl:
            return (windowSystemModifiers() & ModControl) != 0;
        case VkMenu:
            return (windowSystemModifiers() & ModAlt) != 0;
        default:
            return false;
    }
}

void Dialog::holdDeviceKey(int vk, bool down) {
    if (vk >= 0 && vk < 256) deviceKeys_[vk] = down;
}

// Asked of the front end once per poll (the answer may cost a round trip to the display).
unsigned Dialog::windowSystemModifiers() const {
    if (frontEnd_ == nullptr) return 0;
    if (polling_ && polledModifiers_) return *polledModifiers_;
    const unsigned m = frontEnd_->modifierKeys().value_or(0);
    if (polling_) polledModifiers_ = m;
    return m;
}

// The modifiers of a keystroke: those whose keys the window saw go down, and those the window
// system holds (pressed before the window had the focus).
unsigned Dialog::currentModifiers() const {
    unsigned m = windowSystemModifiers();
    if (keys_[VkMenu]) m |= ModAlt;
    if (keys_[VkControl]) m |= ModControl;
    if (keys_[VkShift]) m |= ModShift;
    return m;
}

bool Dialog::registerHotKey(int id, unsigned modifiers, int vk) {
    for (const auto& [otherId, hk] : hotKeys_) {
        if (hk.modifiers == modifiers && hk.vk == vk) return false;
    }
    for (const HotKey& hk : elsewhere_) {
        if (hk.modifiers == modifiers && hk.vk == vk) return false;
    }
    hotKeys_[id] = HotKey{modifiers, vk};
    return true;
}

bool Dialog::unregisterHotKey(int id) {
    return hotKeys_.erase(id) != 0;
}

bool Dialog::isHotKeyRegistered(int id) const {
    return hotKeys_.count(id) != 0;
}

void Dialog::reserveElsewhere(unsigned modifiers, int vk) {
    for (const HotKey& hk : elsewhere_) {
        if (hk.modifiers == modifiers && hk.vk == vk) return;
    }
    elsewhere_.push_back(HotKey{modifiers, vk});
}

void Dialog::releaseElsewhere(unsigned modifiers, int vk) {
    elsewhere_.erase(
        std::remove_if(elsewhere_.begin(), elsewhere_.end(),
                       [&](const HotKey& hk) { return hk.modifiers == modifiers && hk.vk == vk; }),
        elsewhere_.end());
}

// ---- input from a front end -----------------------------------------------------------

bool Dialog::keyDown(int vk) {
    // Without the focus the window sees no keys at all.
    if (!active_ || vk < 0 || vk >= 256) return false;
    // The key counts as down whatever happens to the keystroke: the tick polls it.
    keys_[vk] = true;
    keysSincePoll_[vk] = true;
    if (vk == VkShift || vk == VkControl || vk == VkMenu) return false;
    // Every call fires a matching hot key again: a front end that passes the keyboard's
    // auto-repeat on gets repeated hot keys, as the platform's reservations do.
    const unsigned modifiers = currentModifiers();
    for (const auto& [id, hk] : hotKeys_) {
        if (hk.vk == vk && hk.modifiers == modifiers) {
            send(Message{MessageKind::HotKey, id, 0, {}});
            return true;
        }
    }
    return false;
}

void Dialog::keyUp(int vk) {
    if (vk < 0 || vk >= 256) return;
    keys_[vk] = false;
}

void Dialog::activate(bool active) {
    active_ = active;
    if (!active) {
        std::fill(std::begin(keys_), std::end(keys_), false);
        std::fill(std::begin(keysSincePoll_), std::end(keysSincePoll_), false);
    }
    send(Message{MessageKind::Activate, 0, active ? 1 : 0, {}});
}

void Dialog::mouseButton(bool left, bool down) {
    MessageKind kind = left ? (down ? MessageKind::LButtonDown : MessageKind::LButtonUp)
                            : (down ? MessageKind::RButtonDown : MessageKind::RButtonUp);
    if (down) mouseSincePoll_[left ? 0 : 1] = true;
    send(Message{kind, 0, 0, {}});
}

void Dialog::pressButton(int id) {
    if (!hasControl(id)) return;
    Control& c = control(id);
    if (!IsButtonKind(c.row.kind) || !Usable(c) || c.held) return;
    c.held = true;
    c.pushed = true;
    c.pushedSincePoll = true;
    changed(id);
}

void Dialog::moveOverHeldButton(int id, bool overIt) {
    if (!hasControl(id)) return;
    Control& c = control(id);
    if (!c.held || c.pushed == overIt) return;
    c.pushed = overIt;
    if (overIt) c.pushedSincePoll = true;
    changed(id);
}

void Dialog::releaseButton(int id, bool overIt) {
    if (!hasControl(id)) return;
    Control& c = control(id);
    if (!c.held) return;
    c.held = false;
    c.pushed = false;
    if (overIt && Usable(c)) {
        if (c.row.kind == ControlKind::CheckBox) {
            c.checked = !c.checked;
        } else if (c.row.kind == ControlKind::RadioButton) {
            // An automatic radio clears the other radios of its group: the controls from the
            // nearest group start at or before it up to the next group start.
            const auto self = std::find(order_.begin(), order_.end(), id);
            auto first = self;
            while (first != order_.begin() && (control(*first).row.style & StyleGroup) == 0) {
                --first;
            }
            for (auto it = first; it != order_.end(); ++it) {
                if (it != first && (control(*it).row.style & StyleGroup) != 0) break;
                Control& other = control(*it);
                if (*it != id && other.row.kind == ControlKind::RadioButton && other.checked) {
                    other.checked = false;
                    changed(*it);
                }
            }
            c.checked = true;
        }
    }
    changed(id);
    if (overIt && Usable(c)) send(Message{MessageKind::Command, id, NotifyClicked, {}});
}

void Dialog::click(int id) {
    if (!hasControl(id) || control(id).held) return;
    pressButton(id);
    releaseButton(id, true);
}

void Dialog::userSetSlider(int id, int position) {
    if (!hasControl(id)) return;
    const Control& c = control(id);
    if (c.row.kind != ControlKind::Slider || !Usable(c)) return;
    setSliderPosition(id, position);
}

void Dialog::userSelect(int id, int index) {
    if (!hasControl(id)) return;
    const Control& c = control(id);
    if (c.row.kind != ControlKind::ComboList || !Usable(c)) return;
    if (index < 0 || index >= static_cast<int>(c.items.size())) return;
    setCurSel(id, index);
    send(Message{MessageKind::Command, id, NotifySelChange, {}});
}

void Dialog::userNotify(int id, int code) {
    if (!hasControl(id) || !Usable(control(id))) return;
    send(Message{MessageKind::Command, id, code, {}});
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
