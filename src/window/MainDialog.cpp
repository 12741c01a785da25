#include "window/MainDialog.h"

#include <string>

#include "audio/DeckPlayer.h"
#include "audio/SoundDevice.h"
#include "base/ProcessGlobals.h"
#include "deck/Deck.h"
#include "deck/Needle.h"
#include "platform/sys/Clock.h"
#include "platform/sys/CloseRequest.h"
#include "platform/sys/FileRemoval.h"
#include "platform/ui/Dialog.h"
#include "track/LoadTrack.h"
#include "track/TempPaths.h"
#include "window/ControlIds.h"
#include "window/ControlSetup.h"
#include "window/DeckControls.h"
#include "window/DeckHotKeys.h"
#include "window/DialogFonts.h"
#include "window/MouseCapture.h"
#include "window/Readouts.h"
#include "window/StartChoices.h"
#include "window/TimecodeStatus.h"
#include "window/TrackLoadDialog.h"
#include "window/UiState.h"

namespace {

// A failure the program cannot go on from: the box, then quit (the exit code is 1 anyway).
void Fatal(ui::Dialog& dialog, const char* text) {
    dialog.messageBox("Error", text, ui::IconError, true);
    dialog.postQuit(-1);
}

// After the first track the device, codec and channel mode are fixed for the run.
void LockTrackChoices(ui::Dialog& dialog) {
    for (int id : {IDC_DEVICE, IDC_CODEC, IDC_STEREO, IDC_LEFT, IDC_RIGHT}) {
        dialog.enableControl(id, false);
    }
}

void LoadAndLock(Deck& deck, ui::Dialog& dialog, const std::string& path);

void StartUp(Deck& deck, ui::Dialog& dialog) {
    ShowProgress(dialog, false);
    BuildTempPaths();
    if (FillCodecList(dialog, IDC_CODEC) == 0) return Fatal(dialog, "No MP3 codecs found");
    if (FillDeviceList(dialog, IDC_DEVICE) == 0) {
        return Fatal(dialog, "No DirectSound devices found");
    }
    SelectStartDevice(dialog);
    if (!SelectSoundDevice(dialog, IDC_DEVICE)) return Fatal(dialog, "Cannot init DirectSound");
    RegisterDeckHotKeys(dialog, deck.timecode.on());  // a refusal at start-up is silent
    CreateDialogFonts(dialog);
    InitPitchControls(dialog);
    InitChannelButtons(dialog);
    CheckStartChannels(dialog);
    HideReplaceButton(dialog);
    dialog.setTimer(DeckTimerId, TimerPeriodMs);
    // The text goes as it is: quotes and spaces included.
    if (!commandLine.empty()) LoadAndLock(deck, dialog, commandLine);
}

void ShutDown(ui::Dialog& dialog) {
    dialog.killTimer(DeckTimerId);
    deckPlayer.close();
    DeleteDialogFonts();
    UnregisterDeckHotKeys(dialog);
    FreeDeviceListData(dialog, IDC_DEVICE);
    CloseSoundDevice();
    sys::RemoveFile(forwardTempPath);  // a missing file is not an error
    sys::RemoveFile(reversedTempPath);
    dialog.postQuit(0);
}

void Activate(const Deck& deck, ui::Dialog& dialog, bool active) {
    if (!active) {
        UnregisterDeckHotKeys(dialog);
        uiState.windowActive = false;
        return;
    }
    UnregisterDeckHotKeys(dialog);
    const std::uint32_t noted = sys::TickCountMs();
    const bool timecode = deck.timecode.on();
    bool registered = RegisterDeckHotKeys(dialog, timecode);
    while (!registered && sys::TickCountMs() - noted <= HotKeyRetryMs) {
        // Release what the failed attempt got, so that the next one can succeed as soon as
        // the other holder lets go of its combination.
        UnregisterDeckHotKeys(dialog);
        registered = RegisterDeckHotKeys(dialog, timecode);
        // No tick runs while this waits: keep the playing ring filled, or after a second or
        // two the deck would play old sound.
        deckPlayer.service();
    }
    if (!registered) {
        dialog.messageBox("Error",
                          "Cannot register hotkeys.\nThey may be in use by another application.",
                          ui::IconError, true);
    }
    uiState.windowActive = true;
}

void Command(Deck& deck, ui::Dialog& dialog, int id, int code) {
    switch (id) {
        case IDC_DEVICE:
            // Only a new choice reopens the device; no notification of the list touches the
            // needle.
            if (code == ui::NotifySelChange && !SelectSoundDevice(dialog, IDC_DEVICE)) {
                Fatal(dialog, "Cannot init DirectSound");
            }
            break;
        case IDC_PICK_UP:
            if (PickUp(deck)) ShowNeedleButtons(dialog, true);
            break;
        case IDC_RANGE_8:
            SetPitchRange(dialog, 8);
            break;
        case IDC_RANGE_20:
            SetPitchRange(dialog, 20);
            break;
        case IDC_REPLACE:
            if (Replace(deck)) ShowNeedleButtons(dialog, false);
            break;
        default:
            break;
    }
}

// A close request that arrives while a load runs (between its chunks, or inside one of its
// message boxes) cancels the load, which gives up at its next chunk; the shut-down waits
// for it to return, as it would pull the files and the device from under it. An open box
// of the load is answered first.
void CloseDuringLoad() {
    sys::RequestClose();
}

void LoadAndLock(Deck& deck, ui::Dialog& dialog, const std::string& path) {
    TrackLoadDialog view(dialog);
    if (LoadTrack(deck, view, path)) LockTrackChoices(dialog);
    // A signal during the load asks for the close too, even where no loop saw it.
    if (sys::CloseRequested() && !TrackLoading() && !dialog.quitPosted()) ShutDown(dialog);
}

// The record turns under the needle: the motor is on, or a timecode record rules the platter.
bool Turning(const Deck& deck) {
    return deck.platter.motorOn || deck.timecode.rules();
}

// What a drop does now: nothing while the record sounds (under timecode: until the needle is
// lifted and the deck falls silent), and a load refuses to start while another runs.
bool DropWouldLoad(const Deck& deck) {
    return !(Turning(deck) && deckPlayer.isSounding()) && !TrackLoading();
}

void DropFiles(Deck& deck, ui::Dialog& dialog, const std::vector<std::string>& files) {
    if (Turning(deck) && deckPlayer.isSounding()) return;
    if (files.empty()) return;
    LoadAndLock(deck, dialog, files.front());
}

}  // namespace

void ShutDownAtExit(ui::Dialog& dialog) {
    if (!dialog.quitPosted()) ShutDown(dialog);
}

bool MainDialogProc(Deck& deck, ui::Dialog& dialog, const ui::Message& message) {
    using ui::MessageKind;
    switch (message.kind) {
        case MessageKind::InitDialog:
            StartUp(deck, dialog);
            return true;
        case MessageKind::Activate:
            Activate(deck, dialog, message.code != 0);
            return true;
        case MessageKind::Close:
            if (dialog.quitPosted()) return true;  // shut down already
            if (TrackLoading()) {
                CloseDuringLoad();
            } else {
                ShutDown(dialog);
            }
            return true;
        case MessageKind::Timer:
            if (message.id == DeckTimerId) {
                RunDeckTick(dialog, deck);
                if (deck.timecode.rules()) {
                    UpdateSpeedReadouts(dialog, deck.platter.platterRpm);
                    UpdateTimeReadouts(dialog, NominalRpm);
                } else {
                    UpdateSpeedReadouts(dialog);
                    UpdateTimeReadouts(dialog);
                }
                ShowTimecodeStatus(dialog, deck);
            }
            return true;
        case MessageKind::Command:
            Command(deck, dialog, message.id, message.code);
            return true;
        case MessageKind::LButtonDown:
            MouseCapture::hold(dialog, true);
            uiState.leftButtonDown = true;
            return true;
        case MessageKind::LButtonUp:
            MouseCapture::hold(dialog, false);
            uiState.leftButtonDown = false;
            return true;
        case MessageKind::RButtonDown:
            MouseCapture::hold(dialog, true);
            return true;
        case MessageKind::RButtonUp:
            MouseCapture::hold(dialog, false);
            return true;
        case MessageKind::DropFiles:
            DropFiles(deck, dialog, message.files);
            return true;
        case MessageKind::DropQuery:
            return DropWouldLoad(deck);
        case MessageKind::HotKey:
            HandleDeckHotKey(deck, dialog, message.id);
            return true;
    }
    return false;
}

ui::DialogProc MainDialogProcFor(Deck& deck, std::function<void()> afterTick) {
    return [&deck, afterTick = std::move(afterTick)](ui::Dialog& d, const ui::Message& m) {
        const bool handled = MainDialogProc(deck, d, m);
        if (afterTick && m.kind == ui::MessageKind::Timer && m.id == DeckTimerId) afterTick();
        return handled;
    };
}
