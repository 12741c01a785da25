#include "deck/Needle.h"

#include "window/ControlIds.h"
#include "window/UiState.h"
#include "platform/ui/Dialog.h"

void PickUp(ui::Dialog& dialog) {
    if (uiState.needleLifted) return;
    uiState.needleLifted = true;
    dialog.showControl(IDC_PICK_UP, false);
    dialog.showControl(IDC_REPLACE, true);
}

void Replace(ui::Dialog& dialog) {
    if (!uiState.needleLifted) return;
    uiState.needleLifted = false;
    dialog.showControl(IDC_REPLACE, false);
    dialog.showControl(IDC_PICK_UP, true);
}
