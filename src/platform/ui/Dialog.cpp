// Placeholder; the control model is implemented by the ui room.
#include "platform/ui/Dialog.h"
