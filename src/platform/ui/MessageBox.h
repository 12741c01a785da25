#pragma once
// Message boxes that no window owns (the converter's), and the handler that shows every box.
// A front end installs its handler; tests install one that records. With none installed the
// box is written to stderr. UI thread only.
#include <functional>
#include <string>

namespace ui {

using MessageBoxHandler = std::function<void(const std::string& caption, const std::string& text,
                                             unsigned icon, bool owned)>;

// Installs the handler (an empty one restores the default); returns the previous one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// A modal box with an OK button and no owner window.
void ShowMessageBox(const std::string& caption, const std::string& text, unsigned icon);

// The same for a box that the dialog owns (Dialog::messageBox lands here too).
void ShowOwnedMessageBox(const std::string& caption, const std::string& text, unsigned icon);

}  // namespace ui
