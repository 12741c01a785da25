/*
 * Adapts the main dialog to TrackLoadView: choices() reads the channel radios, the codec list and
 * the platter's size, and the other methods pass straight on to the dialog's progress bar, message
 * loop, message box and caption.
 */
#include "window/TrackLoadDialog.h"

#include "platform/ui/Dialog.h"
#include "window/ControlIds.h"
#include "window/ControlSetup.h"

TrackChoices TrackLoadDialog::choices() const {
    TrackChoices c;
    // Left or Right mixes to mono and pans it fully to -1 or 1; with Stereo, pan keeps its
    // default.
    c.mixToMono = !dialog_.isChecked(IDC_STEREO);
    if (dialog_.isChecked(IDC_LEFT)) {
        c.pan = -1.0f;
    } else if (dialog_.isChecked(IDC_RIGHT)) {
        c.pan = 1.0f;
    }
    const int selected = dialog_.curSel(IDC_CODEC);
    c.driverId = selected >= 0 ? dialog_.itemData(IDC_CODEC, selected) : 0;
    const ui::Point size = dialog_.clientSize(IDC_PLATTER);
    c.platterWidth = size.x;
    c.platterHeight = size.y;
    return c;
}

void TrackLoadDialog::showProgress(bool on) {
    ShowProgress(dialog_, on);
}

void TrackLoadDialog::setProgressRange(int end) {
    dialog_.setProgressRange(IDC_PROGRESS, 0, end);
}

void TrackLoadDialog::setProgress(int position) {
    dialog_.setProgressPosition(IDC_PROGRESS, position);
}

void TrackLoadDialog::pumpMessages() {
    dialog_.pumpMessages();
}

void TrackLoadDialog::showError(const std::string& text) {
    dialog_.messageBox("Error", text, ui::IconError);
}

void TrackLoadDialog::setTitle(const std::string& title) {
    dialog_.setTitle(title);
}
