#pragma once
// The deck's window has one size: it offers neither maximise nor full screen (its flags, and
// a minimum size equal to its maximum). A window system that maximises it or fills the screen
// with it anyway (a compositor's key binding; Qt's own title bar on Wayland, which draws a
// maximise button whatever the flags) is asked at once to take that state back.
//
// Wayland holds a maximised window to exactly the size the compositor gave it, and a surface
// committed at another size ends the connection (and so the program); once the client has
// acknowledged the state (Qt does at once), the compositor takes it back only after a frame
// at that size. So from the moment the window learns it is maximised or full screen nothing
// of it is painted (nothing is committed), and the window is unmapped and mapped again: a
// new surface at its own size, activated. UI thread.
#include <QObject>

class QWidget;

namespace qtui {

class FixedWindowSize : public QObject {
  public:
    // window: a top-level widget whose native window exists; it outlives this object.
    explicit FixedWindowSize(QWidget& window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void follow();
    void remap();

    QWidget& window_;
    bool remapping_ = false;  // painting held until the window is mapped anew
};

}  // namespace qtui
