/*
 * Blocks, across the whole application and for as long as an object of this class lives, the
 * events that start user input, and lets all others through, releases included.
 */
#include "platform/qt/InputHold.h"

#include <QCoreApplication>
#include <QEvent>

namespace qtui {

InputHold::InputHold() {
    QCoreApplication::instance()->installEventFilter(this);
}

InputHold::~InputHold() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool InputHold::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
            // Returning true drops the event before its receiver sees it.
            return true;
        default:
            return false;
    }
}

}  // namespace qtui
