#pragma once
// The dialog's fonts as Qt fonts: the template's 8-point dialog font, and "Tahoma" weight
// 500 with cell heights of 10, 12 and 14 pixels for the small, medium and large fonts, each
// with a close sans face where the first is missing. UI thread, with the application object.
#include <QFont>

#include "platform/ui/Dialog.h"

namespace qtui {

QFont DialogFont(ui::FontId id);

// The largest pixel size at which `font` has a cell (ascent + descent) of at most
// `cellHeight` pixels, as a font asked for by its cell height is made.
int PixelSizeForCell(QFont font, int cellHeight);

}  // namespace qtui
