#pragma once
// The folder of the last track opened with the file chooser, remembered across runs in the
// user's configuration folder ($XDG_CONFIG_HOME/rezo77/rezo77.conf, else ~/.config/...).
// UI thread only.
#include <QString>

namespace qtui {

// Where the chooser starts: the remembered folder while it still exists, else the user's
// music folder, else the home folder.
QString ChooserStartFolder();
// Remembers the folder of `file` (a path as the chooser gave it); a configuration folder that
// cannot be written loses only the memory.
void RememberTrackFolder(const QString& file);

}  // namespace qtui
