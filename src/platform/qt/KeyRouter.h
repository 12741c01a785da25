#pragma once
// Every key of the application goes through the dialog's key routing first: a key that a
// reserved combination takes never reaches a widget, and Tab never moves the focus in the
// dialog's window. Installed on the application object; sees each key event once, when it
// arrives at its top-level window. UI thread only.
#include <QObject>
#include <functional>
#include <set>

#include "platform/ui/Dialog.h"

class QWindow;

namespace qtui {

// The virtual-key code of a Qt key (0 for keys the deck has no code for).
int VirtualKeyOf(int qtKey);

class KeyRouter : public QObject {
  public:
    // dialogWindow: the dialog's own top-level window, asked for each event (it may be made
    // after the router). afterKey runs after every key the dialog saw.
    KeyRouter(ui::Dialog& dialog, std::function<QWindow*()> dialogWindow,
              std::function<void()> afterKey);

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    ui::Dialog& dialog_;
    std::function<QWindow*()> dialogWindow_;
    std::function<void()> afterKey_;
    std::set<int> consumed_;  // keys whose press a hot key took: their release is taken too
};

}  // namespace qtui
