/*
 * Turns Qt keys into the deck's virtual-key codes and offers each key press and release to the
 * dialog once, at its top-level window, before any widget gets it. A press the dialog's keyDown
 * takes is remembered, so its auto-repeats and its final release are taken as well. afterKey runs
 * after each key that has a code.
 */
#include "platform/qt/KeyRouter.h"

#include <QKeyEvent>
#include <QWindow>

namespace qtui {

int VirtualKeyOf(int qtKey) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;  // 'A'..'Z' alike
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return qtKey;  // '0'..'9' alike
    // F1 to F24 count up from 0x70 in order: Key_F3 gives 0x70 + 2 = 0x72.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 0x70 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
        case Qt::Key_Backspace:
            return 0x08;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return ui::VkTab;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 0x0D;
        case Qt::Key_Shift:
            return ui::VkShift;
        case Qt::Key_Control:
            return ui::VkControl;
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
            return ui::VkMenu;
        case Qt::Key_Pause:
            return 0x13;
        case Qt::Key_CapsLock:
            return 0x14;
        case Qt::Key_Escape:
            return 0x1B;
        case Qt::Key_Space:
            return ui::VkSpace;
        case Qt::Key_PageUp:
            return 0x21;
        case Qt::Key_PageDown:
            return 0x22;
        case Qt::Key_End:
            return 0x23;
        case Qt::Key_Home:
            return 0x24;
        case Qt::Key_Left:
            return ui::VkLeft;
        case Qt::Key_Up:
            return ui::VkUp;
        case Qt::Key_Right:
            return ui::VkRight;
        case Qt::Key_Down:
            return ui::VkDown;
        case Qt::Key_Insert:
            return 0x2D;
        case Qt::Key_Delete:
            return 0x2E;
        case Qt::Key_Meta:
            return 0x5B;
        default:
            // A key with no code is never shown to the dialog and is taken only if it is Tab in
            // the dialog's window.
            return 0;
    }
}

KeyRouter::KeyRouter(ui::Dialog& dialog, std::function<QWindow*()> dialogWindow,
                     std::function<void()> afterKey)
    : dialog_(dialog), dialogWindow_(std::move(dialogWindow)), afterKey_(std::move(afterKey)) {}

bool KeyRouter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    // A key event reaches its top-level window first and the widgets after it; routing it
    // there alone sees it once and can keep it from every widget.
    if (!watched->isWindowType()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const int vk = VirtualKeyOf(key->key());
    // Asked again for each event, since the dialog's window may be made after the router.
    const bool inDialog = watched == dialogWindow_();
    bool take = false;
    if (vk != 0) {
        if (type == QEvent::KeyPress) {
            if (dialog_.keyDown(vk)) {
                consumed_.insert(vk);
                take = true;
            }
        } else if (!key->isAutoRepeat()) {
            // Only a real release reaches the dialog, and it is taken only when its press was
            // taken.
            dialog_.keyUp(vk);
            take = consumed_.erase(vk) != 0;
        } else {
            // An auto-repeated release is not passed to the dialog; it is taken while the key's
            // press is still counted as taken.
            take = consumed_.count(vk) != 0;
        }
        // Runs for each key with a code, taken or not, auto-repeats included.
        afterKey_();
    }
    // Controls have no tab stops: Tab never moves the focus between them.
    if (inDialog && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) take = true;
    // True keeps the event from the window and from every widget in it.
    return take;
}

}  // namespace qtui
