// Placeholder: replaced by the real Qt window.
#include "platform/qt/QtFrontEnd.h"

namespace qtui {
struct QtFrontEnd::Impl {};
bool QtFrontEnd::DisplayAvailable() { return false; }
QtFrontEnd::QtFrontEnd(int&, char**) {}
QtFrontEnd::~QtFrontEnd() = default;
void QtFrontEnd::attach(ui::Dialog&) {}
void QtFrontEnd::setIcon(int) {}
void QtFrontEnd::show() {}
int QtFrontEnd::run() { return 1; }
void QtFrontEnd::messageBox(const std::string&, const std::string&, unsigned, bool) {}
ui::Point QtFrontEnd::cursorInControl(int) { return {}; }
void QtFrontEnd::controlChanged(int) {}
void QtFrontEnd::titleChanged() {}
void QtFrontEnd::timersChanged() {}
void QtFrontEnd::captureChanged() {}
void QtFrontEnd::quitPosted() {}
}  // namespace qtui
