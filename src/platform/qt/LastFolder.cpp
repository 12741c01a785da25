/*
 * Remembers the folder of the last chosen track in an INI file under the user's configuration
 * folder and picks where the file chooser opens. RememberTrackFolder writes the key that
 * ChooserStartFolder reads, and each opens its own QSettings on the same path.
 */
#include "platform/qt/LastFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace qtui {

namespace {

constexpr const char* FolderKey = "chooser/lastFolder";

QString SettingsPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/rezo77/rezo77.conf";
}

}  // namespace

QString ChooserStartFolder() {
    const QSettings settings(SettingsPath(), QSettings::IniFormat);
    const QString remembered = settings.value(FolderKey).toString();
    // A remembered folder that was since deleted, or is now a file, falls through to the music
    // folder.
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir()) return remembered;
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (!music.isEmpty() && QFileInfo(music).isDir()) return music;
    return QDir::homePath();
}

void RememberTrackFolder(const QString& file) {
    QSettings settings(SettingsPath(), QSettings::IniFormat);
    settings.setValue(FolderKey, QFileInfo(file).absolutePath());
    settings.sync();
}

}  // namespace qtui
