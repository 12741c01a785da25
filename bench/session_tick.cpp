// The cost of one deck tick with a track playing, drawing and readouts included: the main
// dialog on the simulated platform in this process, each timer message timed on the steady
// clock. The sound device's mixing is not in it (it runs on the audio thread in the program).
//   tick_cost_us      median    goal < 1000
//   tick_cost_p99_us  99th percentile (the ticks that refill half a ring read 345 KiB)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "../tests/kit/MainDialogFixture.h"

using namespace testing_rezo77;

int main() {
    std::vector<double> costs;  // microseconds
    {
        MainDialogFixture f;
        bool measuring = false;
        f.dialog.setProc([&](ui::Dialog& d, const ui::Message& m) {
            if (!measuring || m.kind != ui::MessageKind::Timer || m.id != 0)
                return MainDialogProc(f.deck, d, m);
            const auto t0 = std::chrono::steady_clock::now();
            const bool handled = MainDialogProc(f.deck, d, m);
            costs.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                    .count());
            return handled;
        });
        f.startActive();
        f.dialog.dropFiles({std::string(REZO77_SOURCE_DIR) + "/resources/demo.mp3"});
        if (deckPlayer.lengthSeconds() < 30) {
            std::fprintf(stderr, "the demo track did not load\n");
            return 1;
        }
        f.sim.pressButton(IDC_START);
        f.ticks(1);
        f.sim.releaseButton(IDC_START);
        f.ticks(1);
        measuring = true;
        // Three passes of 25 s over the 32 s track at changing pitch, cued back to the start.
        const int pitches[] = {0, 4096, -2048};
        for (int pitch : pitches) {
            f.sim.setSlider(IDC_PITCH, pitch);
            f.ticks(25 * 1000 / 33);
            f.sim.pressButton(IDC_CUE);
            f.ticks(1);
            f.sim.releaseButton(IDC_CUE);
        }
        measuring = false;
        if (deckPlayer.rateHz() == 0) {
            std::fprintf(stderr, "the track did not play\n");
            return 1;
        }
    }
    std::sort(costs.begin(), costs.end());
    std::printf("# %zu ticks timed\n", costs.size());
    std::printf("figure tick_cost_us %.0f us\n", costs[costs.size() / 2]);
    std::printf("figure tick_cost_p99_us %.0f us\n", costs[costs.size() * 99 / 100]);
    return 0;
}
