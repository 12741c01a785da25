#include "audio/DeckPlayer.h"

#include <algorithm>

#include "audio/PcmStream.h"
#include "base/FloatToInt.h"

DeckPlayer deckPlayer;

namespace {

// Playback rates the deck never asks the sound platform for: smaller magnitudes are silence,
// larger ones are clamped.
constexpr std::int32_t SilenceBelowHz = 100;
constexpr std::int32_t CeilingHz = 100000;

}  // namespace

DeckPlayer::DeckPlayer() = default;

DeckPlayer::~DeckPlayer() {
    close();
}

bool DeckPlayer::open(const std::string& forwardPath, const std::string& reversePath,
                      std::uint32_t lengthBytes, std::uint32_t sampleRate,
                      std::uint32_t bitsPerSample, std::uint32_t channels) {
    close();
    // A stream that fails to be created stays silent and fails its operations; the deck runs on.
    forwardStream_ = std::make_unique<PcmStream>();
    forwardStream_->create(forwardPath, sampleRate, bitsPerSample, channels);
    reverseStream_ = std::make_unique<PcmStream>();
    reverseStream_->create(reversePath, sampleRate, bitsPerSample, channels);
    bitsPerSample_ = bitsPerSample;
    lengthBytes_ = lengthBytes;
    sampleRate_ = sampleRate;
    channels_ = channels;
    blockAlign_ = (bitsPerSample / 8) * channels;
    forwardStream_->seek(0);
    reverseStream_->seek(lengthBytes);
    rateHz_ = static_cast<std::int32_t>(sampleRate);
    return true;
}

bool DeckPlayer::close() {
    stop();
    if (forwardStream_) forwardStream_->destroy();
    forwardStream_.reset();
    if (reverseStream_) reverseStream_->destroy();
    reverseStream_.reset();
    return true;
}

bool DeckPlayer::start() {
    if (!forwardStream_ || !reverseStream_) return false;
    if (started_) return true;
    startLiveStream();
    started_ = true;
    return true;
}

bool DeckPlayer::stop() {
    if (forwardStream_) forwardStream_->stop();
    if (reverseStream_) reverseStream_->stop();
    started_ = false;
    return true;
}

bool DeckPlayer::isStarted() const {
    return started_;
}

bool DeckPlayer::isSounding() const {
    return (forwardStream_ && forwardStream_->isPlaying()) ||
           (reverseStream_ && reverseStream_->isPlaying());
}

std::uint32_t DeckPlayer::mirrorOf(PcmStream& live) const {
    // The tick changes the speed before it polls: bring a playing stream's position up to the
    // frames played since the last poll, or every change of direction would replay them.
    if (live.isPlaying()) live.service();
    std::uint32_t p = live.bytePosition();
    // At least one frame: the newly live stream starts one frame short of its file's end.
    if (p < blockAlign_) p = blockAlign_;
    return p >= lengthBytes_ ? 0 : lengthBytes_ - p;
}

bool DeckPlayer::setSpeed(float rpm) {
    std::int32_t r = TruncateToInt32(static_cast<double>(rpm) / static_cast<double>(referenceRpm_) *
                                     static_cast<double>(static_cast<std::int32_t>(sampleRate_)));
    if (r > -SilenceBelowHz && r < SilenceBelowHz)
        r = 0;
    else if (r > CeilingHz)
        r = CeilingHz;
    else if (r < -CeilingHz)
        r = -CeilingHz;

    if (!started_ || r == rateHz_) {
        rateHz_ = r;
        return true;
    }
    if (r > 0) {
        forwardStream_->setFrequency(static_cast<std::uint32_t>(r));
        if (forwardLive_ && rateHz_ != 0) {
            rateHz_ = r;
            return true;
        }
        // From backward play or from silence: on at the mirror of the reversed stream.
        forwardStream_->seek(mirrorOf(*reverseStream_));
        forwardStream_->play();
        reverseStream_->stop();
        rateHz_ = r;
        forwardLive_ = true;
        return true;
    }
    if (r < 0) {
        reverseStream_->setFrequency(static_cast<std::uint32_t>(-r));
        if (!forwardLive_ && rateHz_ != 0) {
            rateHz_ = r;
            return true;
        }
        reverseStream_->seek(mirrorOf(*forwardStream_));
        reverseStream_->play();
        forwardStream_->stop();
        rateHz_ = r;
        forwardLive_ = false;
        return true;
    }
    // Silence: the live stream stops and the other one is parked at its mirror.
    if (forwardLive_) {
        reverseStream_->seek(mirrorOf(*forwardStream_));
        forwardStream_->stop();
    } else {
        forwardStream_->seek(mirrorOf(*reverseStream_));
        reverseStream_->stop();
    }
    rateHz_ = 0;
    return true;
}

double DeckPlayer::position() const {
    if (!forwardStream_ || !reverseStream_ || lengthBytes_ == 0) return 0.0;
    // A reversed file longer than the forward one would put its stream past lengthBytes_: that
    // counts as the start of the track, not as a wrapped-around offset.
    std::uint32_t p = 0;
    // Where the sound is, not where the last poll saw it: a cue set between two polls marks
    // what is heard at the press.
    if (forwardLive_) {
        p = std::min(forwardStream_->soundingPosition(), lengthBytes_);
    } else {
        const std::uint32_t back = reverseStream_->soundingPosition();
        p = back < lengthBytes_ ? lengthBytes_ - back : 0;
    }
    return static_cast<double>(p) / static_cast<double>(lengthBytes_);
}

bool DeckPlayer::setPosition(float fraction) {
    if (!forwardStream_ || !reverseStream_) return false;
    if (fraction < 0.0f)
        fraction = 0.0f;
    else if (fraction > 1.0f)
        fraction = 1.0f;
    std::uint32_t p = static_cast<std::uint32_t>(
        TruncateToInt32(static_cast<double>(static_cast<std::uint64_t>(lengthBytes_)) *
                        static_cast<double>(fraction)));
    if (blockAlign_ != 0) p -= p % blockAlign_;
    forwardStream_->seek(p);
    reverseStream_->seek(lengthBytes_ - p);
    // The live stream ran to its file's end and stopped itself: the seek brings it back.
    if (started_ && !isSounding()) startLiveStream();
    return true;
}

void DeckPlayer::startLiveStream() {
    if (forwardLive_ && rateHz_ >= SilenceBelowHz) {
        forwardStream_->setFrequency(static_cast<std::uint32_t>(rateHz_));
        forwardStream_->play();
    } else if (!forwardLive_ && rateHz_ <= -SilenceBelowHz) {
        reverseStream_->setFrequency(static_cast<std::uint32_t>(-rateHz_));
        reverseStream_->play();
    }
}

bool DeckPlayer::setPan(float pan) {
    if (!forwardStream_ || !reverseStream_) return false;
    forwardStream_->setPan(pan);
    reverseStream_->setPan(pan);
    return true;
}

double DeckPlayer::lengthSeconds() const {
    if (blockAlign_ == 0 || sampleRate_ == 0) return 0.0;
    return static_cast<double>(lengthBytes_) / blockAlign_ / sampleRate_;
}

bool DeckPlayer::service() {
    if (forwardStream_) forwardStream_->service();
    if (reverseStream_) reverseStream_->service();
    return true;
}
