// Where the file chooser starts: the last track's folder while it exists, else the home folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>

#include "platform/qt/LastFolder.h"

namespace {

TEST(LastFolder, RemembersTheTracksFolderAcrossLooksAndForgetsAFolderThatWent) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString home = root.path() + "/home", config = root.path() + "/config";
    const QString music = root.path() + "/crate one";
    ASSERT_TRUE(QDir().mkpath(home) && QDir().mkpath(music));
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", config.toUtf8());

    EXPECT_EQ(qtui::ChooserStartFolder(), home);  // nothing remembered, no music folder
    qtui::RememberTrackFolder(music + "/a track.mp3");
    EXPECT_TRUE(QFile::exists(config + "/rezo77/rezo77.conf"));
    EXPECT_EQ(qtui::ChooserStartFolder(), music);
    ASSERT_TRUE(QDir(music).removeRecursively());
    EXPECT_EQ(qtui::ChooserStartFolder(), home);

    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
}

}  // namespace
