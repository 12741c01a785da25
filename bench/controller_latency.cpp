// A DJ controller's jog wheel in the real program (Qt's offscreen window, SDL's dummy output,
// the 33 ms timer on the wall clock):
//   midi_to_speed_ms  from a jog message's arrival (handed over on a thread of its own, as
//                     RtMidi's thread does) to the deck's speed changing in the player, median
//                     over 200 messages.                                      goal <= 33
// The touched wheel turns back and forth by 5 counts of 360 every 47 ms, so each message
// lands at another moment of the tick and changes the speed the player is given.
#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/DeckPlayer.h"
#include "base/ProcessGlobals.h"
#include "controller/ControllerLink.h"
#include "deck/Deck.h"
#include "platform/qt/QtFrontEnd.h"
#include "platform/ui/Dialog.h"
#include "window/MainDialog.h"
#include "window/MainDialogTemplate.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Messages = 200;

midi::MidiMessage Message(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    return {{a, b, c}, 3};
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    commandLine = std::string(REZO77_SOURCE_DIR) + "/resources/demo.mp3";

    const ControllerMapResult map = ParseControllerMap(
        "start note 1 0x0b\njog_touch note 1 0x36\njog_turn cc-rel64 1 0x21 ticks=360\n");
    qtui::QtFrontEnd frontEnd(argc, argv);
    Deck deck;
    ui::Dialog dialog(MainDialogTemplate());
    frontEnd.attach(dialog);

    std::mutex mutex;
    std::deque<Clock::time_point> sent;  // arrivals not yet heard in the player
    std::vector<double> latencies;
    float lastRpm = 0.0f;
    std::atomic<bool> measuring{false};
    ControllerLink link(dialog, deck, map.map, qtui::QtFrontEnd::post);
    dialog.setProc([&](ui::Dialog& d, const ui::Message& m) {
        const bool handled = MainDialogProc(deck, d, m);
        if (m.kind != ui::MessageKind::Timer) return handled;
        link.afterTick();
        if (!measuring) return handled;
        // Right after the tick handed its speed to the player.
        const Clock::time_point now = Clock::now();
        if (deck.platter.platterRpm != lastRpm) {
            std::lock_guard<std::mutex> lock(mutex);
            for (; !sent.empty() && sent.front() <= now; sent.pop_front()) {
                latencies.push_back(
                    std::chrono::duration<double, std::milli>(now - sent.front()).count());
            }
        }
        lastRpm = deck.platter.platterRpm;
        if (latencies.size() >= Messages) d.postQuit(0);
        return handled;
    });
    dialog.create();
    if (!deckPlayer.isStarted()) {
        std::fprintf(stderr, "bench: the demo record did not load\n");
        return 1;
    }
    dialog.show(true);

    std::atomic<bool> stop{false};
    std::thread wheel([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        link.inject(Message(0x90, 0x0b, 0x7f));
        link.inject(Message(0x80, 0x0b, 0x00));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        link.inject(Message(0x90, 0x36, 0x7f));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        measuring = true;
        auto next = Clock::now();
        for (int i = 0; !stop; ++i) {
            next += std::chrono::milliseconds(47);
            std::this_thread::sleep_until(next);
            {
                std::lock_guard<std::mutex> lock(mutex);
                sent.push_back(Clock::now());
            }
            link.inject(Message(0xb0, 0x21, i % 2 == 0 ? 64 + 5 : 64 - 5));
        }
    });
    frontEnd.run();
    stop = true;
    wheel.join();
    deckPlayer.close();

    std::lock_guard<std::mutex> lock(mutex);
    if (latencies.size() < Messages) {
        std::fprintf(stderr, "bench: only %zu messages heard\n", latencies.size());
        return 1;
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("figure midi_to_speed_ms %.1f ms\n", latencies[latencies.size() / 2]);
    return 0;
}
