#include "platform/qt/TrackChooser.h"

#include <QFile>
#include <QFileDialog>
#include <QKeySequence>
#include <QShortcut>

#include "platform/qt/DeckWindow.h"
#include "platform/qt/LastFolder.h"

namespace qtui {

TrackChooser::TrackChooser(DeckWindow& window, ui::Dialog& dialog)
    : window_(window), dialog_(dialog) {
    shortcut_ = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), &window_);
    shortcut_->setContext(Qt::WindowShortcut);
    shortcut_->setAutoRepeat(false);
    QObject::connect(shortcut_, &QShortcut::activated, this, [this] { choose(); });
}

void TrackChooser::choose() {
    if (choosing_ || dialog_.quitPosted() || !dialog_.dropWouldLoad()) return;
    choosing_ = true;
    // A modal loop of its own: the dialog's timers keep firing meanwhile.
    const QString file =
        QFileDialog::getOpenFileName(&window_, "Open an MP3 file", ChooserStartFolder(),
                                     "MP3 files (*.mp3 *.MP3);;All files (*)");
    choosing_ = false;
    // The keyboard goes back to the deck: not every window system (nor every window manager)
    // gives the focus back to the window a closed dialog belonged to, and Space would then
    // start nothing until a click.
    window_.raise();
    window_.activateWindow();
    window_.setFocus(Qt::ActiveWindowFocusReason);
    if (file.isEmpty() || dialog_.quitPosted()) return;
    RememberTrackFolder(file);
    dialog_.dropFiles({QFile::encodeName(file).toStdString()});
    window_.refreshPictures();
}

}  // namespace qtui
