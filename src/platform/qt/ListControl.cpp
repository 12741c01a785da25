#include "platform/qt/ListControl.h"

#include <QFocusEvent>

#include "platform/ui/Dialog.h"

namespace qtui {

ListControl::ListControl(std::function<void(int)> notify, QWidget* parent)
    : QComboBox(parent), notify_(std::move(notify)) {}

void ListControl::showPopup() {
    notify_(ui::NotifyDropDown);
    open_ = true;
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

}  // namespace qtui
