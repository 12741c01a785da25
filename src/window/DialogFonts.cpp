/*
 * Holds the three font descriptions in globals, which CreateDialogFonts fills and
 * DeleteDialogFonts empties. It also tells the dialog which FontId each control uses. The three
 * differ only in height (10, 12 and 14), with the same face, weight 500 and antialiasing.
 */
#include "window/DialogFonts.h"

#include "window/ControlIds.h"

std::optional<DialogFont> smallFont;
std::optional<DialogFont> mediumFont;
std::optional<DialogFont> largeFont;

namespace {

DialogFont Tahoma(ui::FontId id, int height) {
    return DialogFont{id, "Tahoma", height, 500, true};
}

void Assign(ui::Dialog& dialog, const DialogFont& font, std::initializer_list<int> ids) {
    for (int id : ids) dialog.setFont(id, font.id);
}

}  // namespace

bool CreateDialogFonts(ui::Dialog& dialog) {
    smallFont = Tahoma(ui::FontId::Small, 10);
    mediumFont = Tahoma(ui::FontId::Medium, 12);
    largeFont = Tahoma(ui::FontId::Large, 14);
    // Large for the main push buttons, small for the two three-line toggles, medium for lists,
    // radios, labels and readouts.
    Assign(dialog, *largeFont,
           {IDC_START, IDC_NUDGE, IDC_TWIST, IDC_PICK_UP, IDC_REPLACE, IDC_SET_CUE, IDC_CUE,
            IDC_JOG, IDC_REVERSE_PLAY});
    Assign(dialog, *smallFont, {IDC_INVERT_PITCH, IDC_QUARTZ_LOCK});
    Assign(dialog, *mediumFont,
           {IDC_RANGE_8, IDC_RANGE_20, IDC_STEREO, IDC_LEFT, IDC_RIGHT, IDC_RPM, IDC_PITCH_TEXT,
            IDC_FINE_PITCH_TEXT, IDC_TIME_ELAPSED, IDC_TIME_REMAINING, IDC_TIME_TOTAL, IDC_BEAT,
            IDC_BPM, IDC_CODEC, IDC_DEVICE});
    return true;
}

bool DeleteDialogFonts() {
    smallFont.reset();
    mediumFont.reset();
    largeFont.reset();
    return true;
}
