// The program itself, without a display.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

TEST(Entry, WithoutADisplayItSaysSoAndExitsWithOne) {
    // No DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM: nothing to show a window on.
    const std::string command = std::string("env -i '") + REZO77_BINARY + "' song.mp3 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(output.find("rezo77: needs a graphical display"), std::string::npos) << output;
}

}  // namespace
