#include <gtest/gtest.h>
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
    sys::Clock* previous = sys::SetClock(&clock);
    EXPECT_EQ(sys::PerformanceFrequency(), 10'000'000);
    clock.advanceMs(33);
    EXPECT_EQ(sys::PerformanceCounter(), 330'000);
    EXPECT_EQ(sys::TickCountMs(), 33u);
    clock.setFrequency(0);
    EXPECT_EQ(sys::PerformanceCounter(), 0);
    sys::SetClock(previous);
}

TEST(VirtualClock, TickReadsCostTimeWhenAsked) {
    sys::VirtualClock clock;
    clock.setTickReadCostNs(1'000'000);
    EXPECT_EQ(clock.tickCountMs(), 0u);
    EXPECT_EQ(clock.tickCountMs(), 1u);
    EXPECT_EQ(clock.tickCountMs(), 2u);
}

TEST(SteadyClock, NeverGoesBackwards) {
    const auto a = sys::PerformanceCounter();
    const auto b = sys::PerformanceCounter();
    EXPECT_LE(a, b);
    EXPECT_GT(sys::PerformanceFrequency(), 0);
}

std::string UniqueLockName(const char* tag) {
    return std::string("test-") + tag + "-" + std::to_string(::getpid());
}

TEST(InstanceLock, SecondTakeOfANameReportsAlreadyExists) {
    const std::string name = UniqueLockName("twice");
    EXPECT_EQ(sys::TakeInstanceLock(name), sys::LockResult::Created);
    EXPECT_EQ(sys::TakeInstanceLock(name), sys::LockResult::AlreadyExists);
}

TEST(InstanceLock, TheKernelReleasesTheNameWhenTheHolderEnds) {
    const std::string name = UniqueLockName("child");
    int ready[2];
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
    const char* name_;
    std::optional<std::string> old_;
};

TEST(TempFolder, TempThenTmpdirThenSlashTmp) {
    struct Case {
        std::optional<std::string> temp, tmpdir;
        std::string folder;
    };
    const Case cases[] = {
        {"/var/t", "/x", "/var/t"},
        {"", "/x", ""},  // set but empty: the current directory
        {std::nullopt, "/x", "/x"},
        {std::nullopt, "", "/tmp"},
        {std::nullopt, std::nullopt, "/tmp"},
    };
    for (const Case& c : cases) {
        ScopedEnv temp("TEMP", c.temp);
        ScopedEnv tmpdir("TMPDIR", c.tmpdir);
        EXPECT_EQ(sys::TempFolder(), c.folder);
    }
}

TEST(FileRemoval, RemovesFilesOnly) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("rezo77-removal-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "a.tmp";
    std::ofstream(file) << "x";
    EXPECT_TRUE(sys::RemoveFile(file.string()));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(sys::RemoveFile(file.string()));  // missing
    EXPECT_FALSE(sys::RemoveFile(dir.string()));   // a directory stays
    EXPECT_TRUE(std::filesystem::exists(dir));
    std::filesystem::remove(dir);
}

}  // namespace
