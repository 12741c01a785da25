/*
 * Tests the system layer directly. A VirtualClock installed with SetClock drives the free clock
 * functions. TakeInstanceLock is checked within one process and across a fork. TempFolder's choice
 * among TEMP, XDG_RUNTIME_DIR, TMPDIR and /tmp is walked through a table, with ScopedEnv and
 * Scratch restoring the environment and the disk around each case. RemoveFile is checked on a
 * file, a missing path and a directory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/sys/Clock.h"
#include "platform/sys/FileRemoval.h"
#include "platform/sys/InstanceLock.h"
#include "platform/sys/TempFolder.h"

namespace {

TEST(VirtualClock, CounterAndTickCountFollowTheAdvances) {
    sys::VirtualClock clock(10'000'000);
    // SetClock returns the clock it replaces. Putting that back at the end leaves later tests on
    // the earlier clock, and only EXPECTs come before it, so the restore always runs.
    sys::Clock* previous = sys::SetClock(&clock);
    EXPECT_EQ(sys::PerformanceFrequency(), 10'000'000);
    // At 10,000,000 counts per second, 33 ms is 330,000 counts, and the tick count reads 33 ms.
    clock.advanceMs(33);
    EXPECT_EQ(sys::PerformanceCounter(), 330'000);
    EXPECT_EQ(sys::TickCountMs(), 33u);
    // With the frequency at zero the counter reads 0 rather than any count.
    clock.setFrequency(0);
    EXPECT_EQ(sys::PerformanceCounter(), 0);
    sys::SetClock(previous);
}

TEST(VirtualClock, TickReadsCostTimeWhenAsked) {
    sys::VirtualClock clock;
    // Each tick read reports the current time and then costs 1,000,000 ns, that is 1 ms, so three
    // reads give 0, 1 and 2.
    clock.setTickReadCostNs(1'000'000);
    EXPECT_EQ(clock.tickCountMs(), 0u);
    EXPECT_EQ(clock.tickCountMs(), 1u);
    EXPECT_EQ(clock.tickCountMs(), 2u);
}

// This runs on whatever clock is installed globally, so only ordering and a positive frequency can
// be checked.
TEST(SteadyClock, NeverGoesBackwards) {
    const auto a = sys::PerformanceCounter();
    const auto b = sys::PerformanceCounter();
    EXPECT_LE(a, b);
    EXPECT_GT(sys::PerformanceFrequency(), 0);
}

std::string UniqueLockName(const char* tag) {
    // The pid keeps lock names apart between test runs at the same time.
    return std::string("test-") + tag + "-" + std::to_string(::getpid());
}

TEST(InstanceLock, SecondTakeOfANameReportsAlreadyExists) {
    const std::string name = UniqueLockName("twice");
    EXPECT_EQ(sys::TakeInstanceLock(name), sys::LockResult::Created);
    // The first take keeps the name for the rest of the process, so the same process asking again
    // is refused.
    EXPECT_EQ(sys::TakeInstanceLock(name), sys::LockResult::AlreadyExists);
}

TEST(InstanceLock, TheKernelReleasesTheNameWhenTheHolderEnds) {
    const std::string name = UniqueLockName("child");
    int ready[2];
    // The pipe makes the parent wait until the child has really tried the lock before testing it.
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const char ok = sys::TakeInstanceLock(name) == sys::LockResult::Created ? '1' : '0';
        (void)!::write(ready[1], &ok, 1);
        ::pause();  // held until killed, as a crashed copy would
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, '1');
    // While the child lives, the name is taken even for the parent.
    EXPECT_EQ(sys::TakeInstanceLock(name), sys::LockResult::AlreadyExists);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(sys::TakeInstanceLock(name), sys::LockResult::Created);
}

// Sets or unsets one variable for the life of the object.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied into a string before setenv can replace the storage getenv
        // pointed at. A nullopt value unsets the variable.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    // Only the pointer is kept, so the name must outlive the object. String literals are used
    // here.
    const char* name_;
    std::optional<std::string> old_;
};

// A folder of the test's own, removed at the end.
struct Scratch {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("rezo77-sys-" + std::to_string(::getpid()));
    Scratch() { std::filesystem::create_directories(path); }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    // With the default empty name, the path operator appends a trailing separator, so str() gives
    // the folder itself ending in '/'.
    std::string str(const std::string& name = "") const { return (path / name).string(); }
};

TEST(TempFolder, TempElseAPrivateFolderOfTheUsers) {
    Scratch s;
    // The private folder expected under TMPDIR or /tmp is named from the effective uid.
    const std::string user = "rezo77-" + std::to_string(::geteuid());
    std::filesystem::create_directories(s.path / "run");
    std::filesystem::create_directories(s.path / "elsewhere");
    // What may already stand where the private folder goes.
    enum Planted { Nothing, OpenFolder, Link, PlainFile };
    struct Case {
        const char* what;
        std::optional<std::string> temp, runtime, tmpdir;
        Planted planted;  // at runtime/rezo77
        std::string folder;
    };
    // Read row by row: a set TEMP wins outright, and an empty one gives "". With TEMP unset,
    // runtime/rezo77 is used, even when it stood open to others. A link or plain file there drops
    // the choice to TMPDIR/user, and an empty TMPDIR gives /tmp/user.
    const Case cases[] = {
        {"TEMP wins", "/var/t", s.str("run"), s.str(), Nothing, "/var/t"},
        {"TEMP empty: the current directory", "", s.str("run"), s.str(), Nothing, ""},
        {"the runtime folder", std::nullopt, s.str("run"), s.str(), Nothing, s.str("run/rezo77")},
        {"one open to others is closed", std::nullopt, s.str("run"), s.str(), OpenFolder,
         s.str("run/rezo77")},
        {"a link is not followed", std::nullopt, s.str("run"), s.str(), Link, s.str(user)},
        {"a file is not a folder", std::nullopt, s.str("run"), s.str(), PlainFile, s.str(user)},
        {"no runtime folder: under TMPDIR", std::nullopt, std::nullopt, s.str(), Nothing,
         s.str(user)},
        {"TMPDIR empty: under /tmp", std::nullopt, "", "", Nothing, "/tmp/" + user},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        // Both candidate folders are removed first, so no case inherits a folder made by the one
        // before it.
        std::filesystem::remove_all(s.path / "run" / "rezo77", ignored);
        std::filesystem::remove_all(s.path / user, ignored);
        const std::string planted = s.str("run/rezo77");
        if (c.planted == OpenFolder) {
            std::filesystem::create_directory(planted);
            ::chmod(planted.c_str(), 0777);
        }
        if (c.planted == Link)
            std::filesystem::create_directory_symlink(s.str("elsewhere"), planted);
        if (c.planted == PlainFile) std::ofstream(planted) << "x";
        // These objects are declared inside the loop, so each variable gets back its earlier value
        // at the end of every case.
        ScopedEnv temp("TEMP", c.temp);
        ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime);
        ScopedEnv tmpdir("TMPDIR", c.tmpdir);
        const std::string folder = sys::TempFolder();
        EXPECT_EQ(folder, c.folder);
        // For TEMP rows no folder is made, so there is nothing on disk to check.
        if (c.temp) continue;
        struct stat st {};
        // lstat does not follow links, so a link standing at the chosen path would fail the
        // directory check.
        ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, ::geteuid());
        // The link's target stays empty: nothing was created through the link.
        EXPECT_TRUE(std::filesystem::is_empty(s.path / "elsewhere"));
    }
}

TEST(TempFolder, AFolderOfAnotherUserIsNeverUsed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder away";
    Scratch s;
    const std::string theirs = s.str("rezo77-0");
    std::filesystem::create_directory(theirs);
    // The folder bears root's expected name but is handed to a different uid, so its owner no
    // longer matches the caller.
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    // A folder owned by someone else yields "" rather than being used.
    EXPECT_EQ(sys::PrivateTempFolderIn(s.str()), "");
    ScopedEnv temp("TEMP", std::nullopt);
    ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    ScopedEnv tmpdir("TMPDIR", s.str());
    const std::string folder = sys::TempFolder();
    EXPECT_NE(folder, theirs);
    // The choice then falls through to a folder under /tmp.
    EXPECT_EQ(folder.rfind("/tmp/", 0), 0u) << folder;
}

TEST(FileRemoval, RemovesFilesOnly) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("rezo77-removal-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "a.tmp";
    std::ofstream(file) << "x";
    EXPECT_TRUE(sys::RemoveFile(file.string()));
    EXPECT_FALSE(std::filesystem::exists(file));
    // A second removal of the same path returns false.
    EXPECT_FALSE(sys::RemoveFile(file.string()));  // missing
    EXPECT_FALSE(sys::RemoveFile(dir.string()));   // a directory stays
    EXPECT_TRUE(std::filesystem::exists(dir));
    // The folder is empty by now, so a plain remove clears it.
    std::filesystem::remove(dir);
}

}  // namespace
