#include "deck/DeckTick.h"

#include <cmath>

#include "window/ControlIds.h"
#include "deck/TapTempo.h"
#include "window/UiState.h"
#include "audio/DeckPlayer.h"
#include "deck/FrameClock.h"
#include "deck/HandControl.h"
#include "deck/Platter.h"
#include "record/RecordImage.h"
#include "deck/TargetRpm.h"
#include "platform/ui/Dialog.h"

namespace {

// A deck key counts only while the dialog is the active window.
bool DeckKeyDown(const ui::Dialog& dialog, int vk) {
    return uiState.windowActive && dialog.isKeyDown(vk);
}

void StartStep(ui::Dialog& dialog) {
    Platter& p = platter;
    const bool pressed = dialog.isPushed(IDC_START) || DeckKeyDown(dialog, ui::VkSpace);
    if (!pressed) {
        p.startLatch = false;
        return;
    }
    if (!p.startLatch) {
        if (p.motorOn) {
            p.motorOn = false;
        } else if (deckPlayer.isStarted()) {
            p.motorOn = true;
        }
    }
    p.startLatch = true;
}

void SetCueStep(ui::Dialog& dialog) {
    Platter& p = platter;
    // The letter first: Ctrl may ask the window system, which is worth it only with S down.
    const bool pressed = dialog.isPushed(IDC_SET_CUE) ||
                         (DeckKeyDown(dialog, 'S') && DeckKeyDown(dialog, ui::VkControl));
    if (!pressed) {
        p.setCueLatch = false;
        p.clearCueLatch = false;
        return;
    }
    // Shift counts here whether the window is active or not.
    if (dialog.isKeyDown(ui::VkShift)) {
        if (!p.clearCueLatch) p.cuePoint = 0.0f;
        p.clearCueLatch = true;
    } else {
        if (!p.setCueLatch) p.cuePoint = static_cast<float>(deckPlayer.position());
        p.setCueLatch = true;
    }
}

void CueStep(ui::Dialog& dialog) {
    Platter& p = platter;
    const bool pressed = dialog.isPushed(IDC_CUE) ||
                         (DeckKeyDown(dialog, 'C') && DeckKeyDown(dialog, ui::VkControl));
    if (!pressed) {
        p.cueLatch = false;
        return;
    }
    if (!p.cueLatch) deckPlayer.setPosition(p.cuePoint);
    p.cueLatch = true;
}

void NudgeStep(ui::Dialog& dialog, float dt) {
    Platter& p = platter;
    if (dialog.isPushed(IDC_NUDGE) || DeckKeyDown(dialog, ui::VkRight)) {
        p.nudgeRpm += dt * 0.001f * NudgeRate;
    } else if (dialog.isPushed(IDC_TWIST) || DeckKeyDown(dialog, ui::VkLeft)) {
        p.nudgeRpm += dt * 0.001f * TwistRate;
    } else {
        p.nudgeRpm = 0.0f;
    }
}

void PitchKeyStep(ui::Dialog& dialog) {
    Platter& p = platter;
    if (!uiState.windowActive) {
        p.pitchKeyStep = 0;
        return;
    }
    const bool down = dialog.isKeyDown(ui::VkDown);
    if (!down && !dialog.isKeyDown(ui::VkUp)) {
        p.pitchKeyStep = 0;
        return;
    }
    const int slider = dialog.isKeyDown(ui::VkShift) ? IDC_FINE_PITCH : IDC_PITCH;
    p.pitchKeyStep += PitchKeyStepIncrement;
    const int position = dialog.sliderPosition(slider);
    // The slider keeps the position within its range.
    dialog.setSliderPosition(slider, down ? position + p.pitchKeyStep : position - p.pitchKeyStep);
}

}  // namespace

void DeckTick(ui::Dialog& dialog) {
    Platter& p = platter;
    // Every speed decision of this tick uses the motor as it was: a Start press takes
    // effect on the platter one tick later.
    const bool motorWasOn = p.motorOn;

    const ui::Point size = dialog.clientSize(IDC_PLATTER);
    const float cx = static_cast<float>(size.x) * 0.5f;
    const float cy = static_cast<float>(size.y) * 0.5f;

    const float dt = static_cast<float>(frameClock.elapsedMs());
    TapTempoTick(dialog, dt);

    StartStep(dialog);
    SetCueStep(dialog);
    CueStep(dialog);
    NudgeStep(dialog, dt);
    PitchKeyStep(dialog);

    if (!HandControlStep(dialog, cx, cy, dt, motorWasOn)) {
        if (motorWasOn) {
            p.platterRpm = static_cast<float>(TargetRpm(dialog));
            if (dialog.isChecked(IDC_REVERSE_PLAY)) p.platterRpm = -p.platterRpm;
            p.platterRpm += p.nudgeRpm;
        } else {
            p.platterRpm = 0.0f;
        }
    }

    // Only a finite speed ever reaches the player.
    if (!std::isfinite(p.platterRpm)) p.platterRpm = 0.0f;
    deckPlayer.setSpeed(p.platterRpm);
    deckPlayer.service();

    if (recordBitmap) DrawDeckFrame(dialog, cx, cy, size.x, size.y);
}
