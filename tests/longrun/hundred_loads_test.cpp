// A hundred loads in a row, in this process on the simulated platform: good tracks of every
// shape with a little play between them, and now and then one the converter refuses. Nothing
// may be left behind: no file in TEMP beyond the two of the current track, no open descriptor,
// no heap that grows from one load to the next.
#include <dirent.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "kit/MainDialogFixture.h"
#include "track/TempPaths.h"

#ifdef __SANITIZE_ADDRESS__
// From the address sanitizer's runtime (its header is not always installed).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace testing_rezo77;
namespace fs = std::filesystem;

namespace {

std::string Fixture(const char* name) {
    return std::string(REZO77_SOURCE_DIR) + "/tests/fixtures/" + name;
}

// The process's open descriptors and what each names.
std::vector<std::string> OpenDescriptors() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        names.push_back(fs::read_symlink(entry.path(), error).string());
    }
    return names;
}

std::size_t NamingFolder(const std::vector<std::string>& names, const std::string& folder) {
    std::size_t n = 0;
    for (const std::string& name : names) n += name.rfind(folder, 0) == 0 ? 1 : 0;
    return n;
}

std::set<std::string> FilesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Bytes of heap in use.
std::size_t HeapInUse() {
#ifdef __SANITIZE_ADDRESS__
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

TEST(HundredLoads, AHundredLoadsLeaveNoFileDescriptorOrMemoryBehind) {
    const char* const tracks[] = {"stereo44-cbr128.mp3", "mono44-vbr-id3.mp3", "stereo48-vbr.mp3",
                                  "mono32-cbr64.mp3", "stereo44-noxing-id3.mp3"};
    std::size_t heapAfter10 = 0;
    std::size_t descriptorsAfterFirst = 0;
    std::string folder;
    {
        MainDialogFixture f;
        folder = f.folder.str();
        f.startActive();
        const std::set<std::string> both = {fs::path(forwardTempPath).filename().string(),
                                            fs::path(reversedTempPath).filename().string()};
        for (int n = 1; n <= 100; ++n) {
            SCOPED_TRACE("load " + std::to_string(n));
            // Every tenth file is refused (Layer II): the player closes and both files go.
            const bool refused = n % 10 == 5;
            const std::string file =
                refused ? Fixture("layer2-stereo44.mp3") : Fixture(tracks[n % std::size(tracks)]);
            const std::size_t boxes = f.sim.messageBoxes().size();
            f.dialog.dropFiles({file});
            ASSERT_EQ(f.sim.messageBoxes().size(), boxes + (refused ? 1 : 0));
            if (refused) {
                EXPECT_TRUE(FilesIn(folder).empty());
                EXPECT_EQ(NamingFolder(OpenDescriptors(), folder), 0u);
                continue;
            }
            EXPECT_EQ(FilesIn(folder), both);
            EXPECT_EQ(NamingFolder(OpenDescriptors(), folder), 2u) << "the player's two files";
            ASSERT_GT(deckPlayer.lengthSeconds(), 1.0);

            // A little play, then the motor off, so that the next drop is taken.
            f.sim.pressButton(IDC_START);
            f.ticks(1);
            f.sim.releaseButton(IDC_START);
            f.ticks(6);
            EXPECT_NE(deckPlayer.rateHz(), 0);
            f.sim.pressButton(IDC_START);
            f.ticks(1);
            f.sim.releaseButton(IDC_START);
            f.ticks(1);
            EXPECT_EQ(deckPlayer.rateHz(), 0);

            if (n == 1) descriptorsAfterFirst = OpenDescriptors().size();
            EXPECT_EQ(OpenDescriptors().size(), descriptorsAfterFirst);
            if (n == 10) heapAfter10 = HeapInUse();
        }
        const std::size_t heapAfter100 = HeapInUse();
        std::printf("heap in use: %zu bytes after 10 loads, %zu after 100\n", heapAfter10,
                    heapAfter100);
        // Load 100 is the same track as load 10: the same record picture, the same buffers.
        // What may grow is the simulated platform's record of every debug line and title it
        // was shown (about 0.3 KiB a load) and the allocator's own count; anything a load makes
        // and loses (a record picture of 827 KiB, a ring of 689 KiB, a file's buffer of 4 KiB,
        // a decoder) is far above 2 KiB a load.
        EXPECT_LE(heapAfter100, heapAfter10 + 90 * 2048) << "the heap grows with each load";
        f.dialog.requestClose();
        EXPECT_TRUE(f.dialog.quitPosted());
    }
    // Closed: the two files are deleted and nothing is open on them.
    EXPECT_EQ(NamingFolder(OpenDescriptors(), folder), 0u);
    EXPECT_LT(OpenDescriptors().size(), descriptorsAfterFirst);
}

}  // namespace
