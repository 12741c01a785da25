#pragma once
// The three fonts of the deck's texts. The dialog owns them from CreateDialogFonts to
// DeleteDialogFonts; a control names the one it shows by ui::FontId and the front end
// renders it ("Tahoma", weight 500, antialiased, at the cell height in pixels).
#include <optional>
#include <string>

#include "platform/ui/Dialog.h"

struct DialogFont {
    ui::FontId id = ui::FontId::Dialog;
    std::string face;
    int height = 0;  // cell height, pixels
    int weight = 0;
    bool antialiased = false;
};

extern std::optional<DialogFont> smallFont;
extern std::optional<DialogFont> mediumFont;
extern std::optional<DialogFont> largeFont;

// Creates the three fonts and assigns them to the deck's controls. Returns true.
bool CreateDialogFonts(ui::Dialog& dialog);
// Deletes the three fonts. Returns true.
bool DeleteDialogFonts();
