#pragma once
// Keeps the mouse captured while any button (left or right) is held over the dialog, so the
// button-up arrives even when the cursor has left the window. UI thread only.
#include <cstdint>

namespace ui {
class Dialog;
}

class MouseCapture {
  public:
    // press: a button went down (true) or came up (false).
    static void hold(ui::Dialog& dialog, bool press);
    static std::uint32_t holdCount;  // buttons held now
};
