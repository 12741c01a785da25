/*
 * Turns each MIDI channel message into deck actions by checking it against every binding on its
 * channel and dispatching on the binding's message kind. Buttons go through act, which drops
 * repeated states and defers a release until a tick has passed since the press. Faders become
 * slider positions, and relative controllers turn the deck's jog wheel. press and release share a
 * count of Shift-held actions. afterTick advances the tick count, flushes deferred releases and
 * sends only the lights that changed.
 */
#include "controller/Controller.h"

#include <cmath>

#include "controller/ChannelMessage.h"
#include "deck/Deck.h"
#include "platform/ui/Dialog.h"
#include "window/ControlIds.h"
#include "window/DeckHotKeys.h"

namespace {

// The push button a held controller button holds down (0: none).
int PushButtonOf(ControllerAction action) {
    switch (action) {
        case ControllerAction::Start:
            return IDC_START;
        case ControllerAction::Cue:
            return IDC_CUE;
        case ControllerAction::SetCue:
        case ControllerAction::SetCueStart:
            return IDC_SET_CUE;
        case ControllerAction::Nudge:
            return IDC_NUDGE;
        case ControllerAction::Twist:
            return IDC_TWIST;
        case ControllerAction::Beat:
        case ControllerAction::BeatNewSeries:
            return IDC_BEAT;
        default:
            return 0;
    }
}

// The hot key a controller button fires once per press (0: none).
int HotKeyOf(ControllerAction action) {
    switch (action) {
        case ControllerAction::PickUp:
            return IDC_PICK_UP;
        case ControllerAction::Replace:
            return IDC_REPLACE;
        case ControllerAction::JogToggle:
            return IDC_JOG;
        case ControllerAction::ReverseToggle:
            return IDC_REVERSE_PLAY;
        case ControllerAction::InvertToggle:
            return IDC_INVERT_PITCH;
        case ControllerAction::QuartzToggle:
            return IDC_QUARTZ_LOCK;
        case ControllerAction::TimecodeMode:
            return HK_TIMECODE_MODE;
        default:
            return 0;
    }
}

// Set Cue and Beat with Shift held: the cue at the start, a new tap series.
bool WithShift(ControllerAction action) {
    // These two actions press the same push buttons as SetCue and Beat, with Shift held around
    // them by press and release.
    return action == ControllerAction::SetCueStart || action == ControllerAction::BeatNewSeries;
}

}  // namespace

// Example with 0..127 and a slider of 0..200: centre 64, mid 100. Value 127 gives 100 - 63 * 100 /
// 63 = 0, the top. Value 0 gives 100 + 64 * 100 / 64 = 200, and value 64 gives exactly 100.
int FaderPosition(int value, int maxValue, int low, int high) {
    // MIDI faders rest at the centre on (max + 1) / 2: 64 of 127, 8192 of 16383. Each half of
    // the travel covers its half of the slider, so the centre is exactly 0 pitch.
    const int centre = (maxValue + 1) / 2;
    const double mid = (static_cast<double>(low) + high) / 2.0;
    double position;
    if (value >= centre) {
        position = mid - (value - centre) * (mid - low) / static_cast<double>(maxValue - centre);
    } else {
        position = mid + (centre - value) * (high - mid) / static_cast<double>(centre);
    }
    return static_cast<int>(std::lround(position));
}

// buttons_ and msb_ are sized from map_ after it has been moved in; this works because map_ is
// declared before them.
Controller::Controller(ui::Dialog& dialog, Deck& deck, ControllerMap map)
    : dialog_(dialog),
      deck_(deck),
      map_(std::move(map)),
      buttons_(map_.bindings.size()),
      msb_(map_.bindings.size(), 0) {
    deck_.jogWheel = JogWheel{};  // a new controller starts with the wheel at rest
    deck_.jogWheel.autoTouch = JogWheelAutoTouch(map_);
}

void Controller::receive(const std::uint8_t* bytes, std::size_t size, double nowMs) {
    const std::optional<ChannelMessage> m = ReadChannelMessage(bytes, size);
    if (!m) return;
    const int type = m->type;
    const int data1 = m->data1;
    const int data2 = m->data2;
    // Each binding is checked in turn, so one message can drive several bindings.
    for (std::size_t i = 0; i < map_.bindings.size(); ++i) {
        const ControllerBinding& b = map_.bindings[i];
        if (b.channel != m->channel) continue;
        switch (b.message) {
            case MidiMessageKind::Note:
                // Both note-on and note-off reach act, and PressesButton decides which one it is.
                if ((type == 0x90 || type == 0x80) && data1 == b.number) {
                    act(i, PressesButton(b.message, *m));
                }
                break;
            case MidiMessageKind::Cc:
                if (type != 0xB0 || data1 != b.number) break;
                // A plain Cc binding is a fader over 0..127 when its action is a fader action;
                // otherwise it is a button that presses at 64 and up.
                if (IsFaderAction(b.action)) {
                    fader(b, data2, 127);
                } else {
                    act(i, PressesButton(b.message, *m));
                }
                break;
            case MidiMessageKind::Cc14:
                if (type != 0xB0) break;
                if (data1 == b.number) {
                    // A new MSB stands alone until its LSB follows.
                    msb_[i] = data2;
                    fader(b, data2 << 7, 16383);
                } else if (data1 == b.number + 32) {
                    // Example: MSB 64 first gives 8192, then LSB 5 on number + 32 gives (64 << 7)
                    // | 5 = 8197.
                    fader(b, (msb_[i] << 7) | data2, 16383);
                }
                break;
            case MidiMessageKind::PitchBend:
                // Pitch bend is not matched by number: any bend on the channel moves the slider,
                // with data1 as the low 7 bits and data2 as the high 7.
                if (type == 0xE0) fader(b, data1 | (data2 << 7), 16383);
                break;
            case MidiMessageKind::CcRel64:
            case MidiMessageKind::CcRel2c:
                if (type != 0xB0 || data1 != b.number) break;
                const int counts = RelativeCounts(b.message, data2);
                // A value that counts as no motion sends nothing to the wheel.
                if (counts != 0) deck_.jogWheel.turn(counts, b.ticksPerTurn, nowMs);
                break;
        }
    }
}

void Controller::act(std::size_t index, bool down) {
    ButtonState& s = buttons_[index];
    if (down == s.down) return;  // a button that sends its state again
    if (down) {
        s.down = true;
        // pressTick lets a later release tell whether a tick has run since the press.
        s.pressTick = ticks_;
        s.releaseDue = false;
        press(index);
    } else {
        s.down = false;
        // A tap shorter than a tick is held until a tick has seen it, as the window's own
        // buttons count a press once.
        if (s.pressTick == ticks_) {
            // afterTick releases it once ticks_ has moved on.
            s.releaseDue = true;
        } else {
            release(index);
        }
    }
}

void Controller::press(std::size_t index) {
    const ControllerAction action = map_.bindings[index].action;
    // The touch sensor sets the deck's wheel state directly instead of pressing a dialog control.
    if (action == ControllerAction::JogTouch) {
        deck_.jogWheel.touchHeld = true;
        return;
    }
    if (const int hotKey = HotKeyOf(action)) {
        // A hot key fires once on press; release finds neither a push button nor Shift for these
        // actions, so letting go does nothing.
        HandleDeckHotKey(deck_, dialog_, hotKey);
        return;
    }
    // The first Shift-held action holds Shift down before its push button is pressed, so the
    // dialog sees the press with Shift.
    if (WithShift(action) && shiftHolds_++ == 0) dialog_.holdDeviceKey(ui::VkShift, true);
    if (const int button = PushButtonOf(action)) dialog_.pressButton(button);
}

void Controller::release(std::size_t index) {
    buttons_[index].releaseDue = false;
    const ControllerAction action = map_.bindings[index].action;
    if (action == ControllerAction::JogTouch) {
        deck_.jogWheel.touchHeld = false;
        return;
    }
    // The push button is released before Shift is let go, the reverse of the order in press.
    if (const int button = PushButtonOf(action)) dialog_.releaseButton(button, true);
    // The > 0 guard keeps the count from going below zero.
    if (WithShift(action) && shiftHolds_ > 0 && --shiftHolds_ == 0) {
        dialog_.holdDeviceKey(ui::VkShift, false);
    }
}

void Controller::fader(const ControllerBinding& b, int value, int maxValue) {
    // Every fader action other than Pitch moves the fine pitch slider.
    const int id = b.action == ControllerAction::Pitch ? IDC_PITCH : IDC_FINE_PITCH;
    const ui::Control& slider = dialog_.control(id);
    // The slider's own range feeds FaderPosition, so the fader's centre lands on the slider's
    // centre whatever its limits.
    dialog_.userSetSlider(id, FaderPosition(value, maxValue, slider.rangeMin, slider.rangeMax));
}

bool Controller::lightOn(ControllerAction action) const {
    switch (action) {
        case ControllerAction::Start:
            return deck_.platter.motorOn;
        case ControllerAction::Cue:
            return deck_.platter.cuePoint != 0.0f;  // a cue point has been set away from the start
        case ControllerAction::JogToggle:
            return dialog_.isChecked(IDC_JOG);
        case ControllerAction::ReverseToggle:
            return dialog_.isChecked(IDC_REVERSE_PLAY);
        case ControllerAction::InvertToggle:
            return dialog_.isChecked(IDC_INVERT_PITCH);
        case ControllerAction::QuartzToggle:
            return dialog_.isChecked(IDC_QUARTZ_LOCK);
        case ControllerAction::PickUp:
            return deck_.needleLifted;
        default: {
            // Any other button is lit while its push button is held down.
            const int button = PushButtonOf(action);
            return button != 0 && dialog_.isPushed(button);
        }
    }
}

void Controller::afterTick() {
    // Counting first means a press that arrives after this call gets a new tick number, so its
    // release is no longer deferred.
    ++ticks_;
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i].releaseDue) release(i);
    }
    // Without a sender, lit keeps its last value, starting at -1.
    if (!lights_) return;
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const ControllerBinding& b = map_.bindings[i];
        if (b.light < 0) continue;
        ButtonState& s = buttons_[i];
        const int on = lightOn(b.action) ? 1 : 0;
        // lit starts at -1, so the first tick with a sender sends every light once.
        if (on == s.lit) continue;
        s.lit = on;
        // Example: a Note binding on channel 2 with light 40 sends 0x91, 40, 127 to turn on and
        // 0x91, 40, 0 to turn off.
        const std::uint8_t channel = static_cast<std::uint8_t>(b.channel - 1);
        const std::uint8_t status = b.message == MidiMessageKind::Note ? 0x90 : 0xB0;
        lights_({static_cast<std::uint8_t>(status | channel), static_cast<std::uint8_t>(b.light),
                 static_cast<std::uint8_t>(on != 0 ? 127 : 0)});
    }
}
