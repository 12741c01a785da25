#pragma once
// The real window: Qt 6 Widgets bound to the dialog's control model.
#include <functional>
#include <memory>

#include "platform/ui/Dialog.h"

namespace qtui {

class QtFrontEnd : public ui::FrontEnd {
  public:
    // False when no display can be opened (the program then says it needs one). Opens nothing.
    static bool DisplayAvailable();

    QtFrontEnd(int& argc, char** argv);
    ~QtFrontEnd() override;

    // Builds a widget for every control of the dialog and binds them; installs the message
    // box handler. Call before Dialog::create().
    void attach(ui::Dialog& dialog);
    void setIcon(int resourceId);
    void show();
    // Runs the window until the dialog posts quit. From attach() on, a close signal (see
    // sys/CloseRequest.h) dismisses any open message box and acts as a close request.
    int run();
    // Runs work on the UI thread at the loop's next turn. Any thread may call it.
    static void post(std::function<void()> work);

    void messageBox(const std::string& caption, const std::string& text, unsigned icon,
                    bool owned) override;
    ui::Point cursorInControl(int controlId) override;
    std::optional<unsigned> modifierKeys() override;
    void controlChanged(int controlId) override;
    void titleChanged() override;
    void timersChanged() override;
    void captureChanged() override;
    void quitPosted() override;
    void pumpMessages() override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qtui
