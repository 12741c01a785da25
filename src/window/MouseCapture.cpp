/*
 * Counts held buttons in one shared counter: the first press takes capture, and the release that
 * empties the count gives it back.
 */
#include "window/MouseCapture.h"

#include "platform/ui/Dialog.h"

std::uint32_t MouseCapture::holdCount = 0;

void MouseCapture::hold(ui::Dialog& dialog, bool press) {
    if (press) {
        if (holdCount == 0) dialog.setCapture();
        ++holdCount;
        return;
    }
    if (holdCount == 0) return;  // a release without a press
    if (holdCount-- == 1) dialog.releaseCapture();
}
