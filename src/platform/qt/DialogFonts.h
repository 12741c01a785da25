#pragma once
// The dialog's fonts as Qt fonts: the template's 8-point dialog font, and "Tahoma" weight
// 500 at 10, 12 and 14 pixels for the small, medium and large fonts, each with a close sans
// face where the first is missing.
#include <QFont>

#include "platform/ui/Dialog.h"

namespace qtui {

QFont DialogFont(ui::FontId id);

}  // namespace qtui
