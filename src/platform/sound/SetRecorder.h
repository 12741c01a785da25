#pragma once
// Recording the set: everything the device is given to play, as it gets it (44100 Hz, 16-bit
// stereo), written to a WAV file from the start to the close of the program.
//
// The output's audio thread hands each block it plays to take(), which copies it into a
// lock-free ring and returns: it never waits on the disk, never allocates. A writer thread of
// the recorder's own drains the ring into the file every 20 ms and rewrites the header each
// time, so a crash or kill -9 leaves a valid WAV short of at most the last few tens of
// milliseconds; once a second it also pushes the file to the disk. When the writer falls
// behind, the frames that did not fit are dropped and counted, and said on stderr. A write
// error (a full disk) ends the recording with a line on stderr; the sound plays on.
//
// Threads: start and stop on the UI thread; take from the thread that plays the device (one
// at a time; a second one meanwhile has its frames counted as dropped), takeWaiting from a
// thread that pulls the sound itself and may wait (the manual output).
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/sound/RecordRing.h"
#include "platform/sound/RecordingFile.h"

namespace sound {

class SetRecorder {
  public:
    // About three seconds of sound between the audio thread and the disk.
    static constexpr std::size_t RingFrames = 1 << 17;

    SetRecorder();
    ~SetRecorder();
    SetRecorder(const SetRecorder&) = delete;
    SetRecorder& operator=(const SetRecorder&) = delete;

    // Creates `path` (never over an existing file) and records into it from now on. Returns 0
    // or the errno of the failure (EEXIST: the file is there); nothing records then.
    int start(const std::string& path);
    // Records into an open file instead (tests). The file's name for messages is `name`.
    void start(std::unique_ptr<RecordingFile> file, const std::string& name);
    // Writes what is still in the ring, finishes the header and closes the file.
    void stop();
    // A recording runs (it was started and has not stopped or failed).
    bool recording() const { return active_.load(std::memory_order_acquire); }

    // A block the device is playing (interleaved stereo). Never blocks.
    void take(const std::int16_t* samples, std::size_t frames);
    // The same from a thread that may wait: waits for room rather than drop frames.
    void takeWaiting(const std::int16_t* samples, std::size_t frames);

    // Frames dropped because the ring was full, since the recording started.
    std::uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }
    // Frames in the file and counted by its header so far (final once stopped).
    std::uint64_t written() const { return written_.load(std::memory_order_relaxed); }

  private:
    void run();  // writer thread
    bool drain(std::int16_t* block, std::size_t blockFrames);

    RecordRing ring_;
    std::unique_ptr<RecordingFile> file_;
    std::string name_;
    std::atomic<bool> active_{false};
    std::atomic_flag producing_ = ATOMIC_FLAG_INIT;
    std::atomic<std::uint64_t> dropped_{0};
    std::atomic<std::uint64_t> written_{0};
    std::mutex m_;
    std::condition_variable wake_;
    bool quit_ = false;
    std::thread writer_;
};

// The program's one recorder (never destroyed: an output may still play at exit).
SetRecorder& TheSetRecorder();

// For the outputs: a block the device plays, to the program's recorder if one was ever made
// (a load of one pointer otherwise). RecordPlayed never blocks (audio threads); RecordPulled
// may wait (the manual output, whose puller is no real-time thread).
void RecordPlayed(const std::int16_t* samples, std::size_t frames);
void RecordPulled(const std::int16_t* samples, std::size_t frames);

}  // namespace sound
