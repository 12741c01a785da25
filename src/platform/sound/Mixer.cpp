#include "platform/sound/Mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/sound/Interpolator.h"

namespace sound {

namespace {

constexpr int Reach = Interpolator::Reach;
constexpr double PhaseUnit = 4294967296.0;  // the fixed-point read position: 32 fraction bits
// A fade-out reads at most this many frames: its kernel's reach on both sides and one ramp
// at the fastest speed (100000 Hz into 44100 Hz is 2.27 frames per frame).
constexpr std::uint32_t TailFrames = 2 * Reach + DeclickFrames * 3;

// Input frames per output frame at `hz`, rounded up to the next 1/2^32: a whole second of
// output then consumes exactly `hz` frames (the excess stays below a frame for 27 hours).
std::uint64_t StepFor(std::uint32_t hz) {
    return ((static_cast<std::uint64_t>(hz) << 32) + DeviceRate - 1) / DeviceRate;
}

// One output frame from count input frames at base weighted by w; mono feeds both sides.
inline void Convolve(const float* base, const float* w, int count, int channels, float& l,
                     float& r) {
    if (channels == 2) {
        for (int m = 0; m < count; ++m) {
            l += w[m] * base[2 * m];
            r += w[m] * base[2 * m + 1];
        }
    } else {
        for (int m = 0; m < count; ++m) l += w[m] * base[m];
        r = l;
    }
}
}  // namespace

struct Mixer::Voice {
    std::uint32_t channels = 1;
    std::uint32_t frames = 1;
    // The ring as floats, with Reach frames on each side that repeat it periodically, so the
    // kernel reads across the ring's ends without wrapping.
    std::vector<float> samples;
    bool playing = false;
    bool looping = true;
    std::uint32_t pos = 0;   // play cursor, frames
    std::uint32_t frac = 0;  // position past the cursor, 1/2^32 frame
    std::uint64_t step = 0;  // frames per output frame, 32 fraction bits
    std::uint64_t target = 0;
    std::uint32_t glideLeft = 0;
    float gainL = 1.0f, gainR = 1.0f;
    float targetL = 1.0f, targetR = 1.0f;
    std::uint32_t panLeft = 0;
    std::uint32_t envLeft = 0;  // fade-in frames still to go
    std::uint64_t consumed = 0;

    float envelope() const {
        return static_cast<float>(DeclickFrames - envLeft) / static_cast<float>(DeclickFrames);
    }
    float* frame(std::int64_t ringFrame) {
        return samples.data() + static_cast<std::size_t>(Reach + ringFrame) * channels;
    }
    void refreshGuards() {
        const std::int64_t n = frames;
        for (std::int64_t i = 0; i < Reach; ++i) {
            const std::int64_t before = ((i - Reach) % n + n) % n;
            const std::int64_t after = i % n;
            std::copy_n(frame(before), channels, frame(i - Reach));
            std::copy_n(frame(after), channels, frame(n + i));
        }
    }
};

// What a voice was playing when it stopped or jumped, fading out on its own.
struct Mixer::Tail {
    bool active = false;
    std::uint32_t channels = 1;
    std::uint32_t frames = 0;  // captured
    std::array<float, TailFrames * 2> data{};
    std::uint32_t pos = 0;
    std::uint32_t frac = 0;
    std::uint64_t step = 0;
    float gainL = 1.0f, gainR = 1.0f;
    float env = 0.0f;
    float envStep = 0.0f;
};

Mixer::Mixer() : tails_(new Tail[MaxTails]) {}
Mixer::~Mixer() = default;

Mixer::Voice* Mixer::addVoice(std::uint32_t channels, std::uint32_t frames,
                              std::uint32_t frequency) {
    auto voice = std::make_unique<Voice>();
    voice->channels = channels;
    voice->frames = std::max<std::uint32_t>(frames, 1);
    voice->samples.assign(static_cast<std::size_t>(voice->frames + 2 * Reach) * channels, 0.0f);
    voice->step = voice->target = StepFor(frequency);
    Voice* v = voice.get();
    std::lock_guard<std::mutex> lock(m_);
    voices_.push_back(std::move(voice));
    return v;
}

void Mixer::removeVoice(Voice* voice) {
    std::lock_guard<std::mutex> lock(m_);
    fadeOut(voice);
    auto it = std::find_if(voices_.begin(), voices_.end(),
                           [voice](const std::unique_ptr<Voice>& v) { return v.get() == voice; });
    if (it != voices_.end()) voices_.erase(it);
}

void Mixer::write(Voice* voice, std::uint32_t firstSample, const std::int16_t* samples,
                  std::uint32_t count) {
    std::lock_guard<std::mutex> lock(m_);
    float* ring = voice->frame(0);
    const std::size_t total = static_cast<std::size_t>(voice->frames) * voice->channels;
    for (std::uint32_t i = 0; i < count && firstSample + i < total; ++i)
        ring[firstSample + i] = samples[i] * (1.0f / 32768.0f);
    voice->refreshGuards();
}

void Mixer::play(Voice* voice, bool looping) {
    std::lock_guard<std::mutex> lock(m_);
    voice->looping = looping;
    if (voice->playing) return;
    voice->playing = true;
    voice->envLeft = DeclickFrames;
}

void Mixer::stop(Voice* voice) {
    std::lock_guard<std::mutex> lock(m_);
    if (!voice->playing) return;
    fadeOut(voice);
    voice->playing = false;
    // Whatever was still gliding is reached at once: nothing sounds until the next play.
    voice->step = voice->target;
    voice->glideLeft = 0;
    voice->gainL = voice->targetL;
    voice->gainR = voice->targetR;
    voice->panLeft = 0;
}

bool Mixer::playing(const Voice* voice) const {
    std::lock_guard<std::mutex> lock(m_);
    return voice->playing;
}

bool Mixer::looping(const Voice* voice) const {
    std::lock_guard<std::mutex> lock(m_);
    return voice->looping;
}

std::uint32_t Mixer::cursor(const Voice* voice) const {
    std::lock_guard<std::mutex> lock(m_);
    return voice->pos;
}

void Mixer::setCursor(Voice* voice, std::uint32_t frame) {
    std::lock_guard<std::mutex> lock(m_);
    if (voice->playing) {
        fadeOut(voice);
        voice->envLeft = DeclickFrames;
    }
    voice->pos = frame % voice->frames;
    voice->frac = 0;
}

void Mixer::setFrequency(Voice* voice, std::uint32_t hz) {
    std::lock_guard<std::mutex> lock(m_);
    voice->target = StepFor(hz);
    if (voice->playing) {
        voice->glideLeft = GlideFrames;
    } else {
        voice->step = voice->target;
        voice->glideLeft = 0;
    }
}

void Mixer::setGains(Voice* voice, float left, float right) {
    std::lock_guard<std::mutex> lock(m_);
    voice->targetL = left;
    voice->targetR = right;
    if (voice->playing) {
        voice->panLeft = DeclickFrames;
    } else {
        voice->gainL = left;
        voice->gainR = right;
        voice->panLeft = 0;
    }
}

std::uint64_t Mixer::consumed(const Voice* voice) const {
    std::lock_guard<std::mutex> lock(m_);
    return voice->consumed;
}

void Mixer::fadeOut(Voice* voice) {
    if (!voice->playing) return;
    const float env = voice->envelope();
    if (env <= 0.0f) return;
    Tail* tail = nullptr;
    for (int i = 0; i < MaxTails && tail == nullptr; ++i)
        if (!tails_[i].active) tail = &tails_[i];
    if (tail == nullptr) {
        // All slots fading: take over the quietest one.
        tail = &tails_[0];
        for (int i = 1; i < MaxTails; ++i)
            if (tails_[i].env < tail->env) tail = &tails_[i];
    }
    const double speed = static_cast<double>(voice->step) / PhaseUnit;
    const std::uint32_t need = static_cast<std::uint32_t>(std::ceil(DeclickFrames * speed)) + 2;
    const std::uint32_t frames = std::min<std::uint32_t>(TailFrames, 2 * Reach + need);
    const std::int64_t n = voice->frames;
    const std::int64_t start = static_cast<std::int64_t>(voice->pos) - Reach;
    for (std::uint32_t k = 0; k < frames; ++k) {
        const std::int64_t f = ((start + k) % n + n) % n;
        std::copy_n(voice->frame(f), voice->channels, &tail->data[k * voice->channels]);
    }
    tail->active = true;
    tail->channels = voice->channels;
    tail->frames = frames;
    tail->pos = Reach;
    tail->frac = voice->frac;
    tail->step = voice->step;
    tail->gainL = voice->gainL;
    tail->gainR = voice->gainR;
    tail->env = env;
    tail->envStep = env / static_cast<float>(DeclickFrames);
}

void Mixer::mixVoice(Voice* v, float* acc, std::size_t frames) {
    const Interpolator& interp = Interpolator::instance();
    float w[Interpolator::MaxWeights];
    for (std::size_t i = 0; i < frames; ++i) {
        if (v->glideLeft != 0) {
            const std::int64_t diff =
                static_cast<std::int64_t>(v->target) - static_cast<std::int64_t>(v->step);
            v->step += diff / static_cast<std::int64_t>(v->glideLeft);
            --v->glideLeft;
        }
        if (v->panLeft != 0) {
            v->gainL += (v->targetL - v->gainL) / static_cast<float>(v->panLeft);
            v->gainR += (v->targetR - v->gainR) / static_cast<float>(v->panLeft);
            if (--v->panLeft == 0) {
                v->gainL = v->targetL;
                v->gainR = v->targetR;
            }
        }
        float env = 1.0f;
        if (v->envLeft != 0) {
            env = v->envelope();
            --v->envLeft;
        }
        int first = 0;
        const int count = interp.weights(v->frac / PhaseUnit,
                                         static_cast<double>(v->step) / PhaseUnit, w, &first);
        const float* base = v->frame(static_cast<std::int64_t>(v->pos) + first);
        float l = 0.0f, r = 0.0f;
        Convolve(base, w, count, v->channels, l, r);
        acc[2 * i] += l * v->gainL * env;
        acc[2 * i + 1] += r * v->gainR * env;

        const std::uint64_t f = static_cast<std::uint64_t>(v->frac) + v->step;
        const std::uint32_t carry = static_cast<std::uint32_t>(f >> 32);
        v->frac = static_cast<std::uint32_t>(f);
        v->consumed += carry;
        v->pos += carry;
        if (v->pos >= v->frames) {
            if (v->looping) {
                v->pos %= v->frames;
            } else {
                // A one-shot buffer ends at the ring's end, cursor back at its start.
                v->playing = false;
                v->pos = 0;
                v->frac = 0;
                return;
            }
        }
    }
}

void Mixer::mixTail(Tail* t, float* acc, std::size_t frames) {
    const Interpolator& interp = Interpolator::instance();
    float w[Interpolator::MaxWeights];
    const double speed = static_cast<double>(t->step) / PhaseUnit;
    for (std::size_t i = 0; i < frames; ++i) {
        if (t->env <= 0.0f || t->pos + Reach >= t->frames) {
            t->active = false;
            return;
        }
        int first = 0;
        const int count = interp.weights(t->frac / PhaseUnit, speed, w, &first);
        const float* base = &t->data[static_cast<std::size_t>(t->pos + first) * t->channels];
        float l = 0.0f, r = 0.0f;
        Convolve(base, w, count, t->channels, l, r);
        acc[2 * i] += l * t->gainL * t->env;
        acc[2 * i + 1] += r * t->gainR * t->env;
        t->env -= t->envStep;
        const std::uint64_t f = static_cast<std::uint64_t>(t->frac) + t->step;
        t->frac = static_cast<std::uint32_t>(f);
        t->pos += static_cast<std::uint32_t>(f >> 32);
    }
}

void Mixer::render(std::int16_t* out, std::size_t frames) {
    std::lock_guard<std::mutex> lock(m_);
    while (frames > 0) {
        const std::size_t n = std::min(frames, BlockFrames);
        float* acc = acc_.data();
        std::fill_n(acc, n * DeviceChannels, 0.0f);
        for (auto& voice : voices_)
            if (voice->playing) mixVoice(voice.get(), acc, n);
        for (int i = 0; i < MaxTails; ++i)
            if (tails_[i].active) mixTail(&tails_[i], acc, n);
        for (std::size_t k = 0; k < n * DeviceChannels; ++k) {
            const float s = std::nearbyint(acc[k] * 32768.0f);
            out[k] = static_cast<std::int16_t>(std::clamp(s, -32768.0f, 32767.0f));
        }
        out += n * DeviceChannels;
        frames -= n;
    }
}

}  // namespace sound
