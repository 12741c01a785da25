#include "platform/qt/FixedWindowSize.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace qtui {

namespace {
constexpr Qt::WindowStates Grown = Qt::WindowMaximized | Qt::WindowFullScreen;
// How long after a full-screen state the window asks it back: by then the frame at its own
// size has gone out (Qt paints it as it takes the state), which a compositor may wait for.
constexpr int FullScreenAnswerMs = 250;
}  // namespace

FixedWindowSize::FixedWindowSize(QWidget& window) : window_(window) {
    // The native window's states as the window system reports them, one event for each
    // configuration (never for our own requests): Qt delivers each before it paints.
    if (QWindow* handle = window_.windowHandle()) handle->installEventFilter(this);
}

bool FixedWindowSize::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowStateChange && watched == window_.windowHandle()) follow();
    return false;
}

void FixedWindowSize::follow() {
    QWindow* handle = window_.windowHandle();
    const Qt::WindowStates states = handle->windowStates();
    if (!(states & Grown)) {
        fresh_ = false;
        if (frozen_ && !remapping_) {
            frozen_ = false;
            window_.setUpdatesEnabled(true);
            window_.update();
        }
        return;
    }
    if (remapping_) return;
    if (QGuiApplication::platformName() != "wayland") {
        handle->setWindowStates(states & ~Grown);  // the window manager takes it back
        return;
    }
    if (states & Qt::WindowMaximized) {
        if (!frozen_) {
            frozen_ = true;
            window_.setUpdatesEnabled(false);
        }
        if (fresh_) return;
        remapping_ = true;
        QTimer::singleShot(0, this, [this] { remap(); });  // once this event is handled
        return;
    }
    QTimer::singleShot(FullScreenAnswerMs, this, [this] { leaveFullScreen(); });
}

void FixedWindowSize::remap() {
    window_.hide();
    window_.setWindowState(Qt::WindowNoState);
    frozen_ = false;
    window_.setUpdatesEnabled(true);
    fresh_ = true;
    window_.show();
    window_.raise();
    window_.activateWindow();
    remapping_ = false;
}

void FixedWindowSize::leaveFullScreen() {
    QWindow* handle = window_.windowHandle();
    const Qt::WindowStates states = handle->windowStates();
    if ((states & Qt::WindowFullScreen) && !(states & Qt::WindowMaximized) && !remapping_)
        handle->setWindowStates(states & ~Grown);
}

}  // namespace qtui
