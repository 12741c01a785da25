/*
 * Bridges the dialog and the deck tick. ReadDeckInput takes a snapshot of the clock, the platter's
 * size, the buttons, keys, check boxes, sliders and mouse. RunDeckTick adds the timecode feed's
 * and the wheel feed's readings, runs DeckTick, then hands the result back to both feeds. It then
 * writes the changes onto the dialog and draws the platter. The feeds follow only after the tick,
 * using its result and the player's rate at that point. Window activity and the left button's
 * state come from the shared uiState, which the dialog procedure keeps current.
 */
#include "window/DeckControls.h"

#include "audio/DeckPlayer.h"
#include "audio/TimecodeFeed.h"
#include "audio/WheelFeed.h"
#include "deck/Deck.h"
#include "deck/DeckTick.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Dialog.h"
#include "window/ControlIds.h"
#include "window/PlatterPicture.h"
#include "window/UiState.h"

namespace {

// A control the dialog lacks gives a default-constructed range rather than failing.
SliderRange RangeOf(const ui::Dialog& dialog, int id) {
    if (!dialog.hasControl(id)) return SliderRange{};
    const ui::Control& c = dialog.control(id);
    return SliderRange{c.rangeMin, c.rangeMax};
}

}  // namespace

PitchControls ReadPitchControls(const ui::Dialog& dialog) {
    PitchControls p;
    p.quartzLock = dialog.isChecked(IDC_QUARTZ_LOCK);
    p.invertPitch = dialog.isChecked(IDC_INVERT_PITCH);
    p.pitch = dialog.sliderPosition(IDC_PITCH);
    p.finePitch = dialog.sliderPosition(IDC_FINE_PITCH);
    return p;
}

DeckInput ReadDeckInput(const ui::Dialog& dialog) {
    DeckInput in;
    // Count and frequency travel together so the tick can turn counts into seconds, as count
    // divided by frequency.
    in.clockCount = sys::PerformanceCounter();
    in.clockFrequency = sys::PerformanceFrequency();
    // The platter picture's client size is the frame in which the cursor position below is given.
    const ui::Point size = dialog.clientSize(IDC_PLATTER);
    in.platterWidth = size.x;
    in.platterHeight = size.y;
    in.windowActive = uiState.windowActive;

    in.startButton = dialog.isPushed(IDC_START);
    in.setCueButton = dialog.isPushed(IDC_SET_CUE);
    in.cueButton = dialog.isPushed(IDC_CUE);
    in.nudgeButton = dialog.isPushed(IDC_NUDGE);
    in.twistButton = dialog.isPushed(IDC_TWIST);
    in.beatButton = dialog.isPushed(IDC_BEAT);

    in.spaceKey = dialog.isKeyDown(ui::VkSpace);
    in.tabKey = dialog.isKeyDown(ui::VkTab);
    in.sKey = dialog.isKeyDown('S');
    in.cKey = dialog.isKeyDown('C');
    in.leftKey = dialog.isKeyDown(ui::VkLeft);
    in.rightKey = dialog.isKeyDown(ui::VkRight);
    in.upKey = dialog.isKeyDown(ui::VkUp);
    in.downKey = dialog.isKeyDown(ui::VkDown);
    // A modifier may cost a round trip to the display: an idle tick asks for none. Ctrl
    // combines with S and C while the window is active; Shift with Set Cue, Beat and the
    // pitch arrows.
    const bool active = in.windowActive;
    // Otherwise controlKey keeps DeckInput's initial value; it must be read before setCue, which
    // depends on it.
    if (active && (in.sKey || in.cKey)) in.controlKey = dialog.isKeyDown(ui::VkControl);
    // For example, with the window active and S and Ctrl both down, setCue is true and Shift is
    // queried below.
    const bool setCue = in.setCueButton || (active && in.sKey && in.controlKey);
    // Tab alone counts as the Beat button, but only while the window is active.
    const bool beat = in.beatButton || (active && in.tabKey);
    const bool pitchKey = active && (in.upKey || in.downKey);
    if (setCue || beat || pitchKey) in.shiftKey = dialog.isKeyDown(ui::VkShift);

    in.reversePlay = dialog.isChecked(IDC_REVERSE_PLAY);
    in.jog = dialog.isChecked(IDC_JOG);
    in.pitchControls = ReadPitchControls(dialog);
    in.pitchRange = RangeOf(dialog, IDC_PITCH);
    in.finePitchRange = RangeOf(dialog, IDC_FINE_PITCH);

    // A click shorter than a tick is down for the one tick after it.
    in.mouseDown = uiState.leftButtonDown || dialog.mouseWentDown(true);
    if (in.mouseDown) {
        // The cursor is read only while the button is down; otherwise cursorX and cursorY keep
        // their initial values.
        const ui::Point cursor = dialog.cursorInControl(IDC_PLATTER);
        in.cursorX = cursor.x;
        in.cursorY = cursor.y;
    }
    return in;
}

void ShowNeedleButtons(ui::Dialog& dialog, bool needleLifted) {
    // Pick Up and Replace share one rectangle in the template, so exactly one of them is left
    // showing.
    if (needleLifted) {
        dialog.showControl(IDC_PICK_UP, false);
        dialog.showControl(IDC_REPLACE, true);
    } else {
        dialog.showControl(IDC_REPLACE, false);
        dialog.showControl(IDC_PICK_UP, true);
    }
}

void ApplyDeckTick(ui::Dialog& dialog, const DeckTickResult& tick) {
    // Each field is written only when the tick set it, so controls the tick left alone keep what
    // the user set.
    if (tick.bpmText) dialog.setText(IDC_BPM, *tick.bpmText);
    if (tick.pitch) dialog.setSliderPosition(IDC_PITCH, *tick.pitch);
    if (tick.finePitch) dialog.setSliderPosition(IDC_FINE_PITCH, *tick.finePitch);
    if (tick.needleSetDown) ShowNeedleButtons(dialog, false);
}

RecordSignal ReadRecordSignal(const TimecodeFeed& feed) {
    const TimecodeFeed::Reading r = feed.latest();
    RecordSignal s;
    s.locked = r.locked;
    s.speed = r.locked ? r.pitch : 0.0;  // the record's nominal speed is the deck's 45 rpm
    // A place reading counts only while the signal is locked, even if the feed reported one.
    s.hasPlace = r.locked && r.hasPlace;
    s.placeSeconds = r.placeSeconds;
    return s;
}

void RunDeckTick(ui::Dialog& dialog, Deck& deck) {
    DeckInput input = ReadDeckInput(dialog);
    TimecodeFeed* feed = deck.timecode.feed;
    // Without a feed, input.timecode keeps DeckInput's initial value.
    if (feed != nullptr) input.timecode = ReadRecordSignal(*feed);
    WheelFeed* wheel = deck.wheelFeed;
    if (wheel != nullptr) {
        const WheelFeed::Steering s = wheel->steering();
        input.wheel.steering = s.steering;
        input.wheel.direction = s.direction;
    }
    const DeckTickResult tick = DeckTick(deck, input);
    if (feed != nullptr) {
        const std::int32_t rate = deckPlayer.rateHz();
        // Only the sign of the play rate is passed: 44100 gives 1, -44100 gives -1, 0 gives 0.
        feed->follow(deck.timecode.rules(), rate > 0 ? 1 : rate < 0 ? -1 : 0);
    }
    if (wheel != nullptr) wheel->follow(tick.wheel);
    ApplyDeckTick(dialog, tick);
    DrawPlatterPicture(dialog, deck, tick);
}
