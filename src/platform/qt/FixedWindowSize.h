#pragma once
// The deck's window has one size: it offers neither maximise nor full screen (its flags, and
// a minimum size equal to its maximum). A window system that maximises it or fills the screen
// with it anyway (a compositor's key binding; Qt's own title bar on Wayland, which draws a
// maximise button whatever the flags) is asked to take that state back.
//
// Wayland holds a maximised window to exactly the size the compositor gave it, and a surface
// committed at another size ends the connection (and so the program); once the client has
// acknowledged the state (Qt does at once), the compositor takes it back only after a frame
// at that size. So from the moment the window learns it is maximised nothing of it is painted
// (nothing is committed), and the window is unmapped and mapped again: a new surface at its
// own size, activated. (A compositor that maximises every new window gets no second one: the
// window then waits, unpainted, until it is let go.) Full screen only bounds the size: the
// window shows its own size, and asks the state back once a frame of it has gone out.
// UI thread.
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
    void leaveFullScreen();

    QWidget& window_;
    bool frozen_ = false;     // nothing painted: the window is maximised, or mapped anew soon
    bool remapping_ = false;  // a new mapping is on its way
    bool fresh_ = false;      // mapped anew, and not yet seen in the normal state
};

}  // namespace qtui
