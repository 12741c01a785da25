#pragma once
// The manual output: a sound output that nothing plays by itself. Whoever drives it (a test,
// a scripted session) pulls a number of frames, and the mixer renders exactly those, so what
// comes out is the same to the sample on every run. What was pulled can be kept and written
// as a WAV file (16-bit stereo, 44100 Hz).
//
// Select it before the device is opened: UseManualOutput() makes every device opened from then
// on play here; UseSystemOutput() goes back to SDL. Threads: the thread that pulls is the
// mixer's thread; the rest of the sound calls may come from another one.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sound {

class Mixer;
class RecordingFile;

class ManualOutput {
  public:
    ManualOutput();
    ~ManualOutput();

    // Renders the next `frames` frames (stereo, interleaved) into out, which holds 2 * frames
    // samples; silence while no device is open on this output. The play cursors of the playing
    // buffers move by exactly the frames their mixing consumed.
    void pull(std::size_t frames, std::int16_t* out);
    std::vector<std::int16_t> pull(std::size_t frames);

    // Keep what is pulled from now on (true), or stop keeping it (false; what was kept stays).
    void keep(bool on);
    std::vector<std::int16_t> kept() const;
    void clearKept();
    // Writes what was kept as a WAV file; false when it cannot be written.
    bool writeWav(const std::string& path) const;

    // Writes what is pulled from now on to a WAV file at path (one standing there is
    // replaced), as it goes: the recording's file, its header kept valid at least every second
    // of sound, so the render never holds the session in memory. Returns 0 or the errno of
    // the failure to create it. A write error or the WAV's size limit stops the render (the
    // pulls go on) with the recorder's message on stderr.
    int renderTo(const std::string& path);
    // Writes the rest and finishes the file. Returns 0 when every frame pulled since
    // renderTo() is in it, else the errno that stopped it (EFBIG: past the WAV's limit).
    int endRender();
    // For tests: a smaller size limit in bytes of sound than the WAV's own. Before renderTo().
    void setRenderLimit(std::uint64_t bytes) { renderLimit_ = bytes; }

    // Frames pulled since the program started.
    std::uint64_t framesPulled() const;
    // A device is open on this output.
    bool attached() const;

    // For the sound system: the mixer of the device opened on this output (null: none).
    void attach(std::shared_ptr<Mixer> mixer);
    void detach(const Mixer* mixer);

  private:
    void renderPulled(const std::int16_t* samples, std::size_t frames);  // under m_
    bool flushRender();                                                  // under m_

    mutable std::mutex m_;
    std::unique_ptr<RecordingFile> render_;
    std::string renderPath_;
    std::vector<std::int16_t> renderBlock_;  // what is not written yet
    std::uint64_t renderLimit_ = 0;          // 0: the WAV's own
    std::shared_ptr<Mixer> mixer_;
    bool keep_ = false;
    std::vector<std::int16_t> kept_;
    std::uint64_t pulled_ = 0;
};

// From now on devices open on the manual output; returns it.
ManualOutput& UseManualOutput();
// From now on devices open on SDL (the default).
void UseSystemOutput();
// The manual output is selected.
bool ManualOutputSelected();
// The one manual output (whether or not it is selected).
ManualOutput& TheManualOutput();

}  // namespace sound
