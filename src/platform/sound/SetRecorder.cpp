/*
 * Records what the outputs play. Producers push interleaved 16-bit stereo frames into the ring,
 * and a writer thread started by start() pops them in blocks, appends them to the RecordingFile,
 * rewrites its header after each drain and syncs once at least a second has passed since the last
 * sync. active_ lets producers in, producing_ keeps the ring to one producer at a time, and quit_
 * under m_ tells the writer to end. stop() joins the writer before it closes the file, because the
 * writer uses file_ while it runs.
 */
#include "platform/sound/SetRecorder.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace sound {

namespace {

using Clock = std::chrono::steady_clock;

// How often the writer drains the ring and rewrites the header, and how often it syncs.
constexpr auto DrainEvery = std::chrono::milliseconds(20);
constexpr auto SyncEvery = std::chrono::seconds(1);
// Frames popped per append: block holds BlockFrames * 2 samples, so 4096 frames are 16384 bytes.
constexpr std::size_t BlockFrames = 4096;

// Stored with release only after the recorder is fully built, so a producer that loads a non-null
// pointer sees a constructed object.
std::atomic<SetRecorder*> gRecorder{nullptr};

}  // namespace

SetRecorder::SetRecorder() : ring_(RingFrames) {}

SetRecorder::~SetRecorder() {
    stop();
}

int SetRecorder::start(const std::string& path) {
    auto file = std::make_unique<RecordingFile>();
    const int code = file->create(path);
    if (code != 0) return code;
    start(std::move(file), path);
    return 0;
}

void SetRecorder::start(std::unique_ptr<RecordingFile> file, const std::string& name) {
    // A second start ends the running recording first, so at most one writer thread exists.
    stop();
    ring_.discard();  // the writer is not running: this thread is the consumer now
    file_ = std::move(file);
    name_ = name;
    dropped_.store(0, std::memory_order_relaxed);
    written_.store(0, std::memory_order_relaxed);
    // Written without m_ because no writer thread is running at this point.
    quit_ = false;
    active_.store(true, std::memory_order_release);
    writer_ = std::thread([this] { run(); });
}

void SetRecorder::stop() {
    if (!writer_.joinable()) return;
    active_.store(false, std::memory_order_release);  // no producer waits on us any more
    {
        std::lock_guard<std::mutex> lock(m_);
        quit_ = true;
    }
    wake_.notify_one();
    writer_.join();  // it drained the ring once more after seeing quit_
    file_->close();
    file_.reset();
}

void SetRecorder::take(const std::int16_t* samples, std::size_t frames) {
    if (!active_.load(std::memory_order_acquire)) return;
    // test_and_set returns true while another producer holds the flag.
    if (producing_.test_and_set(std::memory_order_acquire)) {
        // Another output is still playing into the ring: its frames are the ones kept.
        dropped_.fetch_add(frames, std::memory_order_relaxed);
        return;
    }
    const std::size_t n = ring_.push(samples, frames);
    producing_.clear(std::memory_order_release);
    if (n < frames) dropped_.fetch_add(frames - n, std::memory_order_relaxed);
}

void SetRecorder::takeWaiting(const std::int16_t* samples, std::size_t frames) {
    // Retries until every frame is in the ring or the recording ends. While another producer holds
    // the flag, n stays 0 and the loop sleeps 1 ms. samples advance by n * 2 because a frame is
    // two samples.
    while (frames > 0 && active_.load(std::memory_order_acquire)) {
        std::size_t n = 0;
        if (!producing_.test_and_set(std::memory_order_acquire)) {
            n = ring_.push(samples, frames);
            producing_.clear(std::memory_order_release);
        }
        samples += n * 2;
        frames -= n;
        if (frames > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool SetRecorder::drain(std::int16_t* block, std::size_t blockFrames) {
    for (;;) {
        const std::size_t n = ring_.pop(block, blockFrames);
        // Returns true only once the ring is empty. On the first failed append it returns false,
        // and the frames popped after that stay unread.
        if (n == 0) return true;
        if (!file_->append(block, n)) return false;
    }
}

void SetRecorder::run() {
    std::vector<std::int16_t> block(BlockFrames * 2);
    auto lastSync = Clock::now();
    std::uint64_t reported = 0;
    auto reportDrops = [&] {
        const std::uint64_t dropped = dropped_.load(std::memory_order_relaxed);
        if (dropped == reported) return;
        std::fprintf(stderr,
                     "rezo77: recording %s: %llu frames dropped, the disk did not keep up\n",
                     name_.c_str(), static_cast<unsigned long long>(dropped - reported));
        reported = dropped;
    };

    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        // Wakes after 20 ms, or at once when quit_ is set. quit_ is copied under the lock, so the
        // pass that sees it is the last one and still drains and rewrites the header.
        wake_.wait_for(lock, DrainEvery, [this] { return quit_; });
        const bool quitting = quit_;
        lock.unlock();
        // Disk work runs with m_ released, so stop() can set quit_ without waiting on a write.
        bool ok = drain(block.data(), BlockFrames) && file_->refreshHeader();
        // Counted once the header counts them too: a reader of the file sees them now.
        written_.store(file_->frames(), std::memory_order_relaxed);
        if (ok && Clock::now() - lastSync >= SyncEvery) {
            ok = file_->sync();
            lastSync = Clock::now();
            reportDrops();
        }
        // The writer closes the file itself. stop() later calls close() again, which the file
        // allows.
        if (!ok) {
            // The deck plays on; only the recording ends, its file valid up to here.
            active_.store(false, std::memory_order_release);
            file_->close();
            std::fprintf(stderr, "rezo77: recording stopped: %s: %s\n", name_.c_str(),
                         std::strerror(file_->error()));
            return;
        }
        if (quitting) {
            reportDrops();
            return;
        }
        lock.lock();
    }
}

SetRecorder& TheSetRecorder() {
    // Built once, even under concurrent first calls. It is never deleted, so an output still
    // playing at exit never reaches a destroyed recorder.
    static SetRecorder* recorder = [] {
        auto* made = new SetRecorder;
        gRecorder.store(made, std::memory_order_release);
        return made;
    }();
    return *recorder;
}

void RecordPlayed(const std::int16_t* samples, std::size_t frames) {
    if (SetRecorder* recorder = gRecorder.load(std::memory_order_acquire))
        recorder->take(samples, frames);
}

void RecordPulled(const std::int16_t* samples, std::size_t frames) {
    if (SetRecorder* recorder = gRecorder.load(std::memory_order_acquire))
        recorder->takeWaiting(samples, frames);
}

}  // namespace sound
