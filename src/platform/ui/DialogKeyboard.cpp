// The control model's keyboard: keys down and latched since the poll, the window system's
// modifiers, hot-key reservations, and activation. UI thread only.
#include <algorithm>

#include "platform/ui/ControlRules.h"
#include "platform/ui/Dialog.h"

namespace ui {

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

}  // namespace ui
