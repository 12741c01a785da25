#pragma once
// Dialog template 101: the main window's caption, size and controls, in creation order.
#include "platform/ui/Dialog.h"

ui::DialogTemplate MainDialogTemplate();
