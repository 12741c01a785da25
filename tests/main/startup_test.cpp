// Start-up, shut-down, the temporary paths and the instance number.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "kit/MainDialogFixture.h"
#include "window/ControlSetup.h"
#include "window/DeckHotKeys.h"
#include "track/TempPaths.h"

namespace {

using testing_rezo77::MainDialogFixture;
using testing_rezo77::ScopedEnv;

// The dialog as a normal start leaves it, with no quit posted and no box shown. The pitch sliders
// are checked against the 8% range that starts selected: 8192 coarse units make 8%, so the
// long-run script's 4096 is +4%, and 1024 fine units make 1%, so its -512 is -0.5%.
TEST(StartUp, LeavesTheDialogReadyAndTheTimerRunning) {
    MainDialogFixture f;
    f.start();
    ui::Dialog& d = f.dialog;
    EXPECT_FALSE(d.quitPosted());
    EXPECT_TRUE(f.sim.messageBoxes().empty());

    EXPECT_FALSE(d.control(IDC_PROGRESS).visible);
    EXPECT_TRUE(d.control(IDC_TIME_ELAPSED).visible);
    EXPECT_TRUE(d.control(IDC_TIME_TOTAL).visible);
    EXPECT_FALSE(d.control(IDC_REPLACE).visible);
    EXPECT_TRUE(d.control(IDC_PICK_UP).visible);

    EXPECT_GT(d.itemCount(IDC_CODEC), 0);
    EXPECT_GT(d.itemCount(IDC_DEVICE), 0);

    EXPECT_TRUE(d.isChecked(IDC_RANGE_8));
    EXPECT_FALSE(d.isChecked(IDC_RANGE_20));
    EXPECT_TRUE(d.isChecked(IDC_STEREO));
    EXPECT_EQ(d.control(IDC_PITCH).rangeMin, -8192);
    EXPECT_EQ(d.control(IDC_PITCH).rangeMax, 8192);
    EXPECT_EQ(d.sliderPosition(IDC_PITCH), 0);
    EXPECT_EQ(d.control(IDC_FINE_PITCH).rangeMin, -1024);
    EXPECT_EQ(d.control(IDC_FINE_PITCH).rangeMax, 1024);
    EXPECT_EQ(d.sliderPosition(IDC_FINE_PITCH), 0);

    EXPECT_EQ(d.control(IDC_START).font, ui::FontId::Large);
    EXPECT_EQ(d.control(IDC_QUARTZ_LOCK).font, ui::FontId::Small);
    EXPECT_EQ(d.control(IDC_DEVICE).font, ui::FontId::Medium);
    EXPECT_EQ(d.control(IDC_PITCH).font, ui::FontId::Dialog);

    // The deck timer is the only one checked, and its 33 ms period is the same 0.033 s Tick that
    // the long-run script counts its waits in.
    ASSERT_EQ(d.timers().count(DeckTimerId), 1u);
    EXPECT_EQ(d.timers().at(DeckTimerId), 33u);
    for (const DeckHotKey& key : DeckHotKeys) EXPECT_TRUE(d.isHotKeyRegistered(key.id)) << key.id;
    EXPECT_EQ(f.sim.iconId(), 110);
    EXPECT_EQ(d.title(), "REZO77");
}

// Before any tick the readouts still hold the dialog's placeholder "RPM". A single tick with no
// track loaded writes zeros into each of them; the rate, pitch and bpm texts keep a trailing
// space.
TEST(StartUp, FirstTickShowsZeroedReadouts) {
    MainDialogFixture f;
    f.start();
    EXPECT_EQ(f.dialog.text(IDC_RPM), "RPM");
    f.ticks(1);
    EXPECT_EQ(f.dialog.text(IDC_RPM), "0.00 rpm ");
    EXPECT_EQ(f.dialog.text(IDC_PITCH_TEXT), "0.00% ");
    EXPECT_EQ(f.dialog.text(IDC_FINE_PITCH_TEXT), "0.00% ");
    EXPECT_EQ(f.dialog.text(IDC_TIME_ELAPSED), "0:00:00");
    EXPECT_EQ(f.dialog.text(IDC_TIME_REMAINING), "-0:00:00");
    EXPECT_EQ(f.dialog.text(IDC_TIME_TOTAL), "[0:00:00]");
    EXPECT_EQ(f.dialog.text(IDC_BPM), "0.0 bpm ");
}

// No other copy holds a number here, so the instance is 0 and both names end in 0. The five debug
// lines are the header, then each path, each followed by its own newline.
TEST(StartUp, WritesTheTemporaryPathsToTheDebugOutput) {
    MainDialogFixture f;
    f.start();
    const std::string folder = f.folder.str();
    EXPECT_EQ(forwardTempPath, folder + "/REZO77F0.TMP");
    EXPECT_EQ(reversedTempPath, folder + "/REZO77R0.TMP");
    const auto lines = f.sim.debugLines();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0].text, "Using temporary files:\n");
    EXPECT_EQ(lines[1].text, forwardTempPath);
    EXPECT_EQ(lines[2].text, "\n");
    EXPECT_EQ(lines[3].text, reversedTempPath);
    EXPECT_EQ(lines[4].text, "\n");
}

// Each case sets TEMP and TMPDIR and then checks both names. A set TEMP is used with or without a
// trailing slash, and an empty one gives bare names in the current directory. An unset TEMP, or
// one too long for the paths, falls back to a folder named after the effective user id, under
// TMPDIR when it is set and under /tmp otherwise.
TEST(BuildTempPaths, TheFolderComesFromTempWithOneSeparator) {
    struct Case {
        std::optional<std::string> temp, tmpdir;
        std::string forward, reversed;
    };
    testing_rezo77::TestFolder base;
    const std::string own = base.str() + "/rezo77-" + std::to_string(::geteuid());
    const std::string tmpOwn = "/tmp/rezo77-" + std::to_string(::geteuid());
    // A TEMP of 251 characters, one case where the debug text must say "too long".
    const std::string longTemp = "/" + std::string(250, 'x');
    const Case cases[] = {
        {"/var/t", "/ignored", "/var/t/REZO77F0.TMP", "/var/t/REZO77R0.TMP"},
        {"/var/t/", "/ignored", "/var/t/REZO77F0.TMP", "/var/t/REZO77R0.TMP"},
        {"", "/ignored", "REZO77F0.TMP", "REZO77R0.TMP"},  // set but empty: current directory
        // Unset: a folder of the user's own under TMPDIR, else under /tmp.
        {std::nullopt, base.str(), own + "/REZO77F0.TMP", own + "/REZO77R0.TMP"},
        {std::nullopt, std::nullopt, tmpOwn + "/REZO77F0.TMP", tmpOwn + "/REZO77R0.TMP"},
        {longTemp, base.str(), own + "/REZO77F0.TMP", own + "/REZO77R0.TMP"},
        {longTemp, std::nullopt, tmpOwn + "/REZO77F0.TMP", tmpOwn + "/REZO77R0.TMP"},
    };
    ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    for (const Case& c : cases) {
        sim::SimFrontEnd sim;  // a fresh lock namespace each time
        ScopedEnv temp("TEMP", c.temp);
        ScopedEnv tmpdir("TMPDIR", c.tmpdir);
        // A new SimFrontEnd holds no locks, so every case takes instance 0.
        EXPECT_EQ(BuildTempPaths(), 0u);
        EXPECT_EQ(forwardTempPath, c.forward);
        EXPECT_EQ(reversedTempPath, c.reversed);
        const std::string debug = sim.debugText();
        EXPECT_EQ(debug.find("Using temporary files:\n" + c.forward + "\n" + c.reversed + "\n") !=
                      std::string::npos,
                  true)
            << debug;
        // Only a TEMP too long for the paths is mentioned.
        EXPECT_EQ(debug.find("too long") != std::string::npos, c.temp == longTemp) << debug;
    }
}

// Number 0 is held elsewhere, so the search locks the forward name of 1 and keeps it. A second
// call in the same front end then finds 0 held elsewhere and 1 held by this process, and returns
// 2.
TEST(BuildTempPaths, ASecondCopyTakesNumberOneAndKeepsIt) {
    sim::SimFrontEnd sim;
    ScopedEnv temp("TEMP", "/t");
    sim.locks().holdElsewhere("REZO77F0.TMP");  // the first copy runs
    EXPECT_EQ(BuildTempPaths(), 1u);
    EXPECT_EQ(instanceNumber, 1u);
    EXPECT_EQ(forwardTempPath, "/t/REZO77F1.TMP");
    EXPECT_EQ(reversedTempPath, "/t/REZO77R1.TMP");
    EXPECT_TRUE(sim.locks().held("REZO77F1.TMP"));
    // A third copy goes on to 2.
    EXPECT_EQ(BuildTempPaths(), 2u);
}

// The sweep removes only regular files whose names match exactly and whose number nobody holds. In
// this run 0 and 2 are held elsewhere and 1 is taken, so 1's pair goes; the link, the folder and
// the near-miss names stay.
TEST(BuildTempPaths, RemovesWhatCopiesNoLongerRunningLeftBehind) {
    testing_rezo77::TestFolder folder;
    ScopedEnv temp("TEMP", folder.str());
    sim::SimFrontEnd sim;
    const auto at = [&](const std::string& name) { return folder.path() / name; };
    for (const char* name :
         {"REZO77F0.TMP", "REZO77R0.TMP", "REZO77F1.TMP", "REZO77R1.TMP", "REZO77F2.TMP",
          "REZO77R2.TMP", "REZO77F07.TMP", "REZO77F9.TMP.bak", "notes.txt"}) {
        std::ofstream(at(name)) << "pcm";
    }
    std::filesystem::create_symlink(at("notes.txt"), at("REZO77F4.TMP"));
    std::filesystem::create_directory(at("REZO77F5.TMP"));
    sim.locks().holdElsewhere("REZO77F0.TMP");  // a running copy holds 0: ours becomes 1
    sim.locks().holdElsewhere("REZO77F2.TMP");  // and another one 2
    EXPECT_EQ(BuildTempPaths(), 1u);
    struct Case {
        const char* name;
        bool stays;
    };
    const Case cases[] = {
        {"REZO77F0.TMP", true},  {"REZO77R0.TMP", true},      // a running copy's
        {"REZO77F1.TMP", false}, {"REZO77R1.TMP", false},     // our own number's, from a crash
        {"REZO77F2.TMP", true},  {"REZO77R2.TMP", true},      // a running copy's
        {"REZO77F4.TMP", true},  {"REZO77F5.TMP", true},      // a link and a folder: not files
        {"REZO77F07.TMP", true}, {"REZO77F9.TMP.bak", true},  // not our names
        {"notes.txt", true},
    };
    for (const Case& c : cases) {
        // symlink_status looks at the link itself, so REZO77F4.TMP counts as present whether or
        // not its target exists.
        EXPECT_EQ(std::filesystem::symlink_status(at(c.name)).type() !=
                      std::filesystem::file_type::not_found,
                  c.stays)
            << c.name;
    }
    // A number nobody holds any more (the copy was killed) loses its files at the next start,
    // and is free again afterwards.
    std::ofstream(at("REZO77F6.TMP")) << "pcm";
    std::ofstream(at("REZO77R6.TMP")) << "pcm";
    // 0 and 2 are still held elsewhere, and 1 by the first call, so this call takes 3. Number 6 is
    // held by nobody, so its pair is deleted and its lock is not kept, while 2's files are left in
    // place.
    EXPECT_EQ(BuildTempPaths(), 3u);
    EXPECT_FALSE(std::filesystem::exists(at("REZO77F6.TMP")));
    EXPECT_FALSE(std::filesystem::exists(at("REZO77R6.TMP")));
    EXPECT_FALSE(sim.locks().held("REZO77F6.TMP"));
    EXPECT_TRUE(std::filesystem::exists(at("REZO77F2.TMP")));
}

// Once making a lock fails, no further number is tried and the call returns 0.
TEST(BuildTempPaths, ALockThatCannotBeMadeEndsTheSearch) {
    sim::SimFrontEnd sim;
    ScopedEnv temp("TEMP", "/t");
    sim.locks().failAll(true);
    EXPECT_EQ(BuildTempPaths(), 0u);
}

// The test itself writes both temporary files so that their deletion on close can be seen. The
// device items read 0 after close because the id copies they pointed at were freed and their data
// cleared.
TEST(ShutDown, ReleasesEverythingDeletesTheFilesAndQuitsWithZero) {
    MainDialogFixture f;
    f.start();
    std::ofstream(forwardTempPath) << "pcm";
    std::ofstream(reversedTempPath) << "mcp";
    f.sim.close();
    EXPECT_TRUE(f.dialog.quitPosted());
    EXPECT_EQ(f.dialog.quitCode(), 0);
    EXPECT_TRUE(f.dialog.timers().empty());
    for (const DeckHotKey& key : DeckHotKeys) EXPECT_FALSE(f.dialog.isHotKeyRegistered(key.id));
    EXPECT_FALSE(std::filesystem::exists(forwardTempPath));
    EXPECT_FALSE(std::filesystem::exists(reversedTempPath));
    for (int i = 0; i < f.dialog.itemCount(IDC_DEVICE); ++i) {
        EXPECT_EQ(f.dialog.itemData(IDC_DEVICE, i), 0u);  // the id copies are gone
    }
    EXPECT_FALSE(largeFont.has_value());
    EXPECT_TRUE(f.sim.messageBoxes().empty());
    // No tick after the end.
    const std::string rpm = f.dialog.text(IDC_RPM);
    // The RPM text from before the close must survive three more ticks unchanged.
    f.ticks(3);
    EXPECT_EQ(f.dialog.text(IDC_RPM), rpm);
}

// With no track ever loaded, closing adds no debug line at all.
TEST(ShutDown, BeforeAnyTrackDeletesNothingAndReportsNothing) {
    MainDialogFixture f;
    f.start();
    const auto before = f.sim.debugLines().size();
    f.sim.close();
    EXPECT_TRUE(f.sim.messageBoxes().empty());
    EXPECT_EQ(f.sim.debugLines().size(), before);
}

// commandLine is set after the fixture is built and before start, so start reads it empty; the
// plain title shows that no track name was taken from it.
TEST(StartUp, AnEmptyCommandLineLoadsNothing) {
    MainDialogFixture f;
    commandLine = "";
    f.start();
    EXPECT_EQ(f.dialog.title(), "REZO77");
    EXPECT_TRUE(f.dialog.control(IDC_DEVICE).enabled);
}

}  // namespace
