#include "platform/sound/ManualOutput.h"

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/sound/Mixer.h"
#include "platform/sound/Output.h"
#include "platform/sound/RecordingFile.h"
#include "platform/sound/SetRecorder.h"
#include "platform/sound/WavFile.h"

namespace sound {

namespace {

std::atomic<bool> gManualSelected{false};

// The render is written a second of sound at a time; its header follows each write.
constexpr std::size_t RenderBlockFrames = DeviceRate;

// The device's end of the manual output: attached while the device is open.
class ManualAttachment : public Output {
  public:
    explicit ManualAttachment(std::shared_ptr<Mixer> mixer) : mixer_(mixer.get()) {
        TheManualOutput().attach(std::move(mixer));
    }
    ~ManualAttachment() override { TheManualOutput().detach(mixer_); }

  private:
    const Mixer* mixer_;
};

Result ListDefault(EnumerateCallback callback, void* context) {
    callback(nullptr, DefaultDeviceDescription, "manual", context);
    return DS_OK;
}

Result OpenManual(const Guid* guid, std::shared_ptr<Mixer> mixer, std::unique_ptr<Output>* out) {
    if (guid != nullptr) return DSERR_NODRIVER;  // it has the default device only
    *out = std::make_unique<ManualAttachment>(std::move(mixer));
    return DS_OK;
}

}  // namespace

const OutputDriver ManualOutputDriver = {"manual", ListDefault, OpenManual};

ManualOutput::ManualOutput() = default;
ManualOutput::~ManualOutput() = default;

void ManualOutput::pull(std::size_t frames, std::int16_t* out) {
    {
        std::lock_guard<std::mutex> lock(m_);
        if (mixer_)
            mixer_->render(out, frames);
        else
            std::fill_n(out, frames * DeviceChannels, std::int16_t{0});
        if (keep_) kept_.insert(kept_.end(), out, out + frames * DeviceChannels);
        if (render_) renderPulled(out, frames);
        pulled_ += frames;
    }
    RecordPulled(out, frames);  // may wait for the recording's writer: not under the lock
}

std::vector<std::int16_t> ManualOutput::pull(std::size_t frames) {
    std::vector<std::int16_t> out(frames * DeviceChannels);
    pull(frames, out.data());
    return out;
}

void ManualOutput::keep(bool on) {
    std::lock_guard<std::mutex> lock(m_);
    keep_ = on;
}

std::vector<std::int16_t> ManualOutput::kept() const {
    std::lock_guard<std::mutex> lock(m_);
    return kept_;
}

void ManualOutput::clearKept() {
    std::lock_guard<std::mutex> lock(m_);
    kept_.clear();
}

bool ManualOutput::writeWav(const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_);
    return WriteWavFile(path, kept_.data(), kept_.size() / DeviceChannels, DeviceChannels,
                        DeviceRate);
}

int ManualOutput::renderTo(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_);
    // The session's output file is replaced, as a render always was; the recorder's file
    // writes the rest. O_NONBLOCK: a FIFO that nobody reads is refused (ENXIO), not waited on.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return errno;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    auto file = std::make_unique<RecordingFile>();
    if (renderLimit_ != 0) file->setLimit(renderLimit_);
    if (const int code = file->adopt(fd); code != 0) return code;
    render_ = std::move(file);
    renderPath_ = path;
    renderBlock_.clear();
    renderBlock_.reserve(RenderBlockFrames * DeviceChannels);
    return 0;
}

int ManualOutput::endRender() {
    std::lock_guard<std::mutex> lock(m_);
    if (!render_) return 0;
    // A render that stopped said so then; one that stops now says so here.
    if (render_->isOpen() && flushRender()) {
        render_->close();
        if (render_->error() != 0) {
            std::fprintf(stderr, "rezo77: recording stopped: %s: %s\n", renderPath_.c_str(),
                         std::strerror(render_->error()));
        }
    }
    const int error = render_->error();
    render_.reset();
    renderBlock_ = {};
    return error;
}

void ManualOutput::renderPulled(const std::int16_t* samples, std::size_t frames) {
    if (!render_->isOpen()) return;  // stopped: the file keeps what it got
    renderBlock_.insert(renderBlock_.end(), samples, samples + frames * DeviceChannels);
    if (renderBlock_.size() >= RenderBlockFrames * DeviceChannels) flushRender();
}

bool ManualOutput::flushRender() {
    if (!render_->isOpen()) return false;
    const bool ok = render_->append(renderBlock_.data(), renderBlock_.size() / DeviceChannels) &&
                    render_->refreshHeader();
    renderBlock_.clear();
    if (ok) return true;
    // As the recorder stops: the file valid up to here, the session plays on.
    render_->close();
    std::fprintf(stderr, "rezo77: recording stopped: %s: %s\n", renderPath_.c_str(),
                 std::strerror(render_->error()));
    return false;
}

std::uint64_t ManualOutput::framesPulled() const {
    std::lock_guard<std::mutex> lock(m_);
    return pulled_;
}

bool ManualOutput::attached() const {
    std::lock_guard<std::mutex> lock(m_);
    return mixer_ != nullptr;
}

void ManualOutput::attach(std::shared_ptr<Mixer> mixer) {
    std::lock_guard<std::mutex> lock(m_);
    mixer_ = std::move(mixer);
}

void ManualOutput::detach(const Mixer* mixer) {
    std::lock_guard<std::mutex> lock(m_);
    if (mixer_.get() == mixer) mixer_.reset();
}

ManualOutput& TheManualOutput() {
    // Never destroyed: devices and buffers may outlive other statics at exit.
    static ManualOutput* output = new ManualOutput;
    return *output;
}

ManualOutput& UseManualOutput() {
    gManualSelected = true;
    return TheManualOutput();
}

void UseSystemOutput() {
    gManualSelected = false;
}

bool ManualOutputSelected() {
    return gManualSelected;
}

}  // namespace sound
