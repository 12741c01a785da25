// The null output: renders the mixer in real time and throws the sound away (a recording of
// the set keeps it), so that the buffers' cursors go on moving as if a device played them. Used
// only when asked for: in place of an output whose device went away.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <vector>

#include "platform/sound/Mixer.h"
#include "platform/sound/Output.h"

namespace sound {

namespace {

class NullOutput : public Output {
  public:
    explicit NullOutput(std::shared_ptr<Mixer> mixer)
        : mixer_(std::move(mixer)), rate_(mixer_->rate()), thread_([this] { run(); }) {}

    ~NullOutput() override {
        {
            std::lock_guard<std::mutex> lock(m_);
            quit_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

  private:
    // Audio thread: every 10 ms, the frames that the clock says are due.
    void run() {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        std::uint64_t done = 0;
        std::vector<std::int16_t> block;
        std::unique_lock<std::mutex> lock(m_);
        while (!quit_) {
            wake_.wait_for(lock, std::chrono::milliseconds(10), [this] { return quit_; });
            if (quit_) break;
            const auto elapsed =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
            const std::uint64_t due = static_cast<std::uint64_t>(elapsed.count()) * rate_ / 1000000;
            if (due <= done) continue;
            // After a long stall (the process stopped) play at most a tenth of a second: the
            // missed time is skipped, not rendered in one block under the mixer's lock.
            const std::size_t frames =
                static_cast<std::size_t>(std::min<std::uint64_t>(due - done, rate_ / 10));
            block.resize(frames * DeviceChannels);
            PlayBlock(*mixer_, block.data(), frames);
            done = due;
        }
    }

    std::shared_ptr<Mixer> mixer_;
    const std::uint32_t rate_;  // the lost device's, which the mixer still renders at
    std::mutex m_;
    std::condition_variable wake_;
    bool quit_ = false;
    std::thread thread_;
};

Result ListNone(EnumerateCallback, void*) {
    return DS_OK;
}

Result OpenNull(const Guid*, std::shared_ptr<Mixer> mixer, std::unique_ptr<Output>* out) {
    *out = std::make_unique<NullOutput>(std::move(mixer));
    return DS_OK;
}

}  // namespace

const OutputDriver NullOutputDriver = {"null", ListNone, OpenNull};

}  // namespace sound
