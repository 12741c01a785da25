#include "platform/qt/FixedWindowSize.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace qtui {

namespace {
constexpr Qt::WindowStates Grown = Qt::WindowMaximized | Qt::WindowFullScreen;
}

FixedWindowSize::FixedWindowSize(QWidget& window) : window_(window) {
    // The native window's state changes, as the window system reports them (never our own
    // requests): Qt delivers each one before it paints the configuration it came with.
    if (QWindow* handle = window_.windowHandle()) handle->installEventFilter(this);
}

bool FixedWindowSize::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowStateChange && watched == window_.windowHandle()) follow();
    return false;
}

void FixedWindowSize::follow() {
    const Qt::WindowStates states = window_.windowHandle()->windowStates();
    if (!(states & Grown) || remapping_) return;
    if (QGuiApplication::platformName() != "wayland") {
        // The window manager takes the state back when asked.
        window_.windowHandle()->setWindowStates(states & ~Grown);
        return;
    }
    // Wayland: the state is acknowledged already, and the compositor takes it back only
    // after a frame drawn at its size (which this window cannot draw). Nothing is painted
    // from here on; once this event is handled, the window goes and comes back as a new
    // one at its own size.
    remapping_ = true;
    window_.setUpdatesEnabled(false);
    QTimer::singleShot(0, this, [this] { remap(); });
}

void FixedWindowSize::remap() {
    window_.hide();
    window_.setWindowState(Qt::WindowNoState);
    window_.setUpdatesEnabled(true);
    window_.show();
    window_.raise();
    window_.activateWindow();
    remapping_ = false;
}

}  // namespace qtui
