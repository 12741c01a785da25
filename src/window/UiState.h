#pragma once
// What the dialog has seen of the user, for the deck tick. Written by MainDialogProc (and the
// hand control for needleLifted), read by the tick. UI thread only.

struct UiState {
    bool windowActive = false;    // the dialog is the active window: keys count
    bool leftButtonDown = false;  // the left button went down over the dialog and is still down
    bool needleLifted = false;    // the needle is off the record: the next press sets it down
};

extern UiState uiState;
