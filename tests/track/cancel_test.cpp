// A close request in the middle of a load: the close box, or a close signal (SIGINT, SIGTERM,
// SIGHUP). The load gives up at its next chunk, without a box, and the shut-down sequence
// runs: the temporary files go and the loop ends. The demo record (32 s) is long enough
// for the reversal to take several batches.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "kit/MainDialogFixture.h"
#include "track/TempPaths.h"
#include "platform/sys/CloseRequest.h"

using namespace testing_rezo77;
namespace fs = std::filesystem;

namespace {

enum class Closer { CloseBox, Signal };

struct Case {
    const char* what;
    Closer closer;
    int signal;
    int atProgress;  // the bar's position (0-100 conversion, 100-190 reversal) to close at
    bool atStartUp;  // the track named on the command line, loading inside the start-up
};

}  // namespace

TEST(LoadCancel, ACloseRequestEndsTheLoadAtItsNextChunkAndShutsDown) {
    sys::InstallCloseSignals();
    const Case cases[] = {
        {"close box while converting", Closer::CloseBox, 0, 30, false},
        {"close box while reversing", Closer::CloseBox, 0, 130, false},
        {"SIGTERM while converting", Closer::Signal, SIGTERM, 30, false},
        {"SIGINT while reversing", Closer::Signal, SIGINT, 130, false},
        {"SIGHUP while converting", Closer::Signal, SIGHUP, 50, false},
        {"SIGTERM during the command-line load at start-up", Closer::Signal, SIGTERM, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainDialogFixture f;
        int closedAt = -1;
        f.sim.setPumpListener([&] {
            const int position = f.dialog.control(IDC_PROGRESS).position;
            if (closedAt >= 0 || position < c.atProgress) return;
            closedAt = position;
            if (c.closer == Closer::CloseBox) {
                f.dialog.requestClose();
            } else {
                std::raise(c.signal);
            }
        });
        if (c.atStartUp) {
            commandLine = f.demoTrack();
            f.start();
        } else {
            f.startActive();
            f.dialog.dropFiles({f.demoTrack()});
        }
        ASSERT_GE(closedAt, c.atProgress);
        // Stopped at the next chunk: the bar got no further than the phase it was in.
        EXPECT_LT(f.dialog.control(IDC_PROGRESS).position, c.atProgress < 100 ? 100 : 190);
        EXPECT_TRUE(f.sim.messageBoxes().empty());
        EXPECT_TRUE(f.dialog.quitPosted());
        EXPECT_EQ(f.dialog.quitCode(), 0);                  // the shut-down's quit, not a failure's
        EXPECT_TRUE(f.dialog.control(IDC_DEVICE).enabled);  // no track was loaded
        EXPECT_FALSE(deckPlayer.isStarted());
        EXPECT_FALSE(fs::exists(forwardTempPath));
        EXPECT_FALSE(fs::exists(reversedTempPath));
    }
    sys::ClearCloseRequest();
}
