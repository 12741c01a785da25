#pragma once
// Ctrl+O in the dialog's window: the desktop's file chooser (Qt's, which goes through the
// desktop portal or the desktop's own dialog where the platform offers one), for MP3 files
// or any file, starting in the folder of the last track opened. The chosen file is then
// dropped on the dialog, so every rule of a drop holds; where a drop would be ignored or
// refused (the record sounds, a load runs) Ctrl+O does nothing. UI thread only.
#include <QObject>

#include "platform/ui/Dialog.h"

class QShortcut;

namespace qtui {

class DeckWindow;

class TrackChooser : public QObject {
  public:
    TrackChooser(DeckWindow& window, ui::Dialog& dialog);

    // What Ctrl+O does: asks for a file and drops it on the dialog.
    void choose();

  private:
    DeckWindow& window_;
    ui::Dialog& dialog_;
    QShortcut* shortcut_;  // a child of the window
    bool choosing_ = false;
};

}  // namespace qtui
