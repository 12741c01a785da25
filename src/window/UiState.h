#pragma once
// What the dialog has seen of the user, for the deck's input. Written by MainDialogProc, read
// when the input is gathered at a tick. UI thread only.

struct UiState {
    bool windowActive = false;    // the dialog is the active window: keys count
    bool leftButtonDown = false;  // the left button went down over the dialog and is still down
};

extern UiState uiState;
