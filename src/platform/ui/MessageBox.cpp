/*
 * Every message box, owned or not, goes through one handler kept in a function-local static; with
 * none installed, it becomes a line on stderr.
 */
#include "platform/ui/MessageBox.h"

#include <cstdio>

namespace ui {

namespace {
MessageBoxHandler& Handler() {
    static MessageBoxHandler handler;
    return handler;
}

void Show(const std::string& caption, const std::string& text, unsigned icon, bool owned) {
    MessageBoxHandler handler = Handler();  // a copy: the handler may replace itself
    if (handler) {
        handler(caption, text, icon, owned);
        return;
    }
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
}
}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    // The old handler is moved out before the new one is assigned, so the caller gets back
    // whatever was installed.
    MessageBoxHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

void ShowMessageBox(const std::string& caption, const std::string& text, unsigned icon) {
    Show(caption, text, icon, false);
}

void ShowOwnedMessageBox(const std::string& caption, const std::string& text, unsigned icon) {
    Show(caption, text, icon, true);
}

}  // namespace ui
