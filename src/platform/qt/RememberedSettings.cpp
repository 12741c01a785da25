/*
 * Reads and writes string settings by key in the INI file that also holds the chooser's last
 * folder. Each call opens its own QSettings on that path.
 */
#include "platform/qt/RememberedSettings.h"

#include <QSettings>
#include <QStandardPaths>

namespace qtui {

namespace {

// The file the chooser's last folder is kept in too.
QString SettingsPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/rezo77/rezo77.conf";
}

}  // namespace

std::string RememberedSetting(const std::string& key) {
    const QSettings settings(SettingsPath(), QSettings::IniFormat);
    // A key never written gives an empty string.
    return settings.value(QString::fromStdString(key)).toString().toStdString();
}

void RememberSetting(const std::string& key, const std::string& value) {
    QSettings settings(SettingsPath(), QSettings::IniFormat);
    settings.setValue(QString::fromStdString(key), QString::fromStdString(value));
    settings.sync();
}

}  // namespace qtui
