#include "platform/qt/ListControl.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QWheelEvent>

#include "platform/ui/Dialog.h"

namespace qtui {

ListControl::ListControl(std::function<void(int)> notify, QWidget* parent)
    : QComboBox(parent), notify_(std::move(notify)) {}

void ListControl::showPopup() {
    notify_(ui::NotifyDropDown);
    open_ = true;
    // Whole names in the drop-down, however narrow the closed box.
    QAbstractItemView* list = view();
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() + 4);
    QComboBox::showPopup();
}

void ListControl::hidePopup() {
    QComboBox::hidePopup();
    if (open_) {
        open_ = false;
        notify_(ui::NotifyCloseUp);
    }
}

// The list keeps the focus while its own drop-down is open.
void ListControl::focusInEvent(QFocusEvent* event) {
    QComboBox::focusInEvent(event);
    if (event->reason() != Qt::PopupFocusReason) notify_(ui::NotifySetFocus);
}

void ListControl::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason) notify_(ui::NotifyKillFocus);
}

// A wheel turned over a list the user is not working with scrolls past it: it changes neither
// the list nor what the list chooses (a codec, a sound device).
void ListControl::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

}  // namespace qtui
