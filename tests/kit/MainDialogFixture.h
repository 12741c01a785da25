#pragma once
// The main dialog on the simulated platform playing a deck of its own, with the window's
// process-wide records put back to their start, a temporary folder of its own (TEMP) and a
// private lock namespace.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "audio/DeckPlayer.h"
#include "base/ProcessGlobals.h"
#include "deck/Deck.h"
#include "platform/sim/SimFrontEnd.h"
#include "platform/sys/CloseRequest.h"
#include "platform/ui/Dialog.h"
#include "track/TempPaths.h"
#include "window/ControlIds.h"
#include "window/DialogFonts.h"
#include "window/MainDialog.h"
#include "window/MainDialogTemplate.h"
#include "window/MouseCapture.h"
#include "window/UiState.h"

namespace testing_rezo77 {

// Sets or unsets one environment variable for the life of the object.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        set(value);
    }
    ~ScopedEnv() { set(old_); }
    void set(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

inline void ResetProcessRecords() {
    uiState = UiState{};
    MouseCapture::holdCount = 0;
    commandLine.clear();
    sys::ClearCloseRequest();
    DeleteDialogFonts();
    // A player as the program starts with: never opened (close() keeps the last format).
    deckPlayer.close();
    deckPlayer.~DeckPlayer();
    new (&deckPlayer) DeckPlayer();
}

// A folder of this test's own under the system's temporary folder, removed at the end.
class TestFolder {
  public:
    TestFolder() {
        static int serial = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("rezo77-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::filesystem::create_directories(path_);
    }
    ~TestFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string str() const { return path_.string(); }
    std::filesystem::path path() const { return path_; }

  private:
    std::filesystem::path path_;
};

struct MainDialogFixture {
    TestFolder folder;
    ScopedEnv temp{"TEMP", folder.str()};
    Deck deck;  // outlives the dialog that plays it
    ui::Dialog dialog{MainDialogTemplate()};
    sim::SimFrontEnd sim;  // goes first, while the dialog still exists

    MainDialogFixture() {
        ResetProcessRecords();
        sim.attach(dialog);
        dialog.setProc(MainDialogProcFor(deck));
    }
    ~MainDialogFixture() {
        if (dialog.hasControl(IDC_DEVICE) && !dialog.quitPosted()) dialog.requestClose();
        ResetProcessRecords();
    }

    // The entry's steps before the loop: create (start-up runs), icon, show.
    void start() {
        dialog.create();
        sim.setIcon(IDI_REZO77);
        dialog.show(true);
    }
    // As the window manager does after showing it.
    void startActive() {
        start();
        sim.activate();
    }
    // A track of `seconds` in the two temporary files, opened in the player as a load leaves
    // it: stopped at its start, motor off, cue at the start. Frames count up from 1.
    void openTrack(double seconds, std::uint32_t rate = 44100, std::uint32_t channels = 2) {
        const auto frames = static_cast<std::uint32_t>(seconds * rate);
        std::vector<std::int16_t> forward(static_cast<std::size_t>(frames) * channels);
        for (std::size_t i = 0; i < forward.size(); ++i) {
            forward[i] = static_cast<std::int16_t>(1 + i / channels % 30000);
        }
        std::vector<std::int16_t> reversed(forward.rbegin(), forward.rend());
        const auto bytes = static_cast<std::uint32_t>(forward.size() * 2);
        std::ofstream(forwardTempPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(forward.data()), bytes);
        std::ofstream(reversedTempPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(reversed.data()), bytes);
        deckPlayer.open(forwardTempPath, reversedTempPath, bytes, rate, 16, channels);
        deck.platter.motorOn = false;
        deckPlayer.setSpeed(0.0f);
        deckPlayer.start();
        deck.platter.cuePoint = 0.0f;
    }

    // The demo record the repository ships (32 s of stereo MP3), copied into the test's
    // folder under the given name.
    std::string demoTrack(const std::string& name = "demo.mp3") {
        const auto to = folder.path() / name;
        std::filesystem::copy_file(std::filesystem::path(REZO77_SOURCE_DIR) / "resources/demo.mp3",
                                   to, std::filesystem::copy_options::overwrite_existing);
        return to.string();
    }

    // Lets n ticks of the deck timer pass.
    void ticks(int n) { sim.advance(33.0 * n); }
};

}  // namespace testing_rezo77
