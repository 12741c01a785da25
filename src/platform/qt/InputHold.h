#pragma once
// While a load pumps the event loop (see QtFrontEnd::pumpMessages), the user's presses wait
// out the load: the deck does not take input then, as it never did. Everything else gets
// through — painting, the signals, and the window system's close request, which some
// platforms count as user input (X11's WM_DELETE_WINDOW), so that a close during a load
// cancels it at once. Releases get through too, so that no key or button stays down. UI thread.
#include <QObject>

namespace qtui {

class InputHold : public QObject {
  public:
    // Installed on the application for the life of this object.
    InputHold();
    ~InputHold() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace qtui
