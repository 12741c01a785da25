#include "platform/sound/Mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/sound/Interpolator.h"
#include "platform/sound/MixerVoice.h"

namespace sound {

namespace {

using mixing::GuardedFrames;
using mixing::PhaseUnit;
using mixing::Reach;
using mixing::TailFrames;
using mixing::UnitStep;

// Input frames per output frame at `hz` into `rate`, rounded up to the next 1/2^32: a whole
// second of output then consumes exactly `hz` frames (the excess stays below a frame for 27
// hours).
std::uint64_t StepFor(std::uint32_t hz, std::uint32_t rate) {
    return ((static_cast<std::uint64_t>(hz) << 32) + rate - 1) / rate;
}

// One output frame from count input frames at base weighted by w; mono feeds both sides.
inline void Convolve(const float* base, const float* w, int count, int channels, float& l,
                     float& r) {
    // Four sums side by side (the kernel's taps come in even counts), so that each add need
    // not wait for the one before.
    float sl[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float sr[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int m = 0;
    if (channels == 2) {
        for (; m + 4 <= count; m += 4)
            for (int k = 0; k < 4; ++k) {
                sl[k] += w[m + k] * base[2 * (m + k)];
                sr[k] += w[m + k] * base[2 * (m + k) + 1];
            }
        for (; m < count; ++m) {
            sl[0] += w[m] * base[2 * m];
            sr[0] += w[m] * base[2 * m + 1];
        }
        l += (sl[0] + sl[1]) + (sl[2] + sl[3]);
        r += (sr[0] + sr[1]) + (sr[2] + sr[3]);
    } else {
        for (; m + 4 <= count; m += 4)
            for (int k = 0; k < 4; ++k) sl[k] += w[m + k] * base[m + k];
        for (; m < count; ++m) sl[0] += w[m] * base[m];
        l += (sl[0] + sl[1]) + (sl[2] + sl[3]);
        r = l;
    }
}

// One output frame straight from the input: the frame at base itself when frac is 0, else a
// straight line to the next one (only heard inside a crossfade with the kernel).
inline void Direct(const float* base, std::uint32_t frac, int channels, float& l, float& r) {
    const float t = static_cast<float>(frac / PhaseUnit);
    l = base[0] + t * (base[channels] - base[0]);
    r = channels == 2 ? base[1] + t * (base[3] - base[1]) : l;
}

// Mixes the kernel's and the direct output: `direct` of DeclickFrames is the direct one alone.
inline void Blend(std::uint32_t direct, float kl, float kr, float dl, float dr, float& l,
                  float& r) {
    if (direct >= DeclickFrames) {
        l = dl;
        r = dr;
        return;
    }
    const float a = static_cast<float>(direct) / static_cast<float>(DeclickFrames);
    l = kl + a * (dl - kl);
    r = kr + a * (dr - kr);
}

}  // namespace

// What a voice was playing when it stopped or jumped, fading out on its own.
struct Mixer::Tail {
    bool active = false;
    std::uint32_t channels = 1;
    std::uint32_t frames = 0;  // captured
    std::array<float, TailFrames * 2> data{};
    std::uint32_t pos = 0;
    std::uint32_t frac = 0;
    std::uint64_t step = 0;
    std::uint32_t direct = 0;  // the voice's share of the direct path, kept as it was
    float gainL = 1.0f, gainR = 1.0f;
    float env = 0.0f;
    float envStep = 0.0f;
};

Mixer::Mixer() : stillStep_(StepFor(StillBelowHz, DeviceRate)), tails_(new Tail[MaxTails]) {}
Mixer::~Mixer() = default;

Mixer::Voice* Mixer::addVoice(std::uint32_t channels, std::uint32_t frames,
                              std::uint32_t frequency) {
    auto voice = std::make_unique<Voice>();
    voice->channels = channels;
    voice->frames = std::max<std::uint32_t>(frames, 1);
    voice->samples.assign(static_cast<std::size_t>(voice->frames + 2 * Reach) * channels, 0.0f);
    voice->hz = frequency;
    voice->ownHz = frequency;
    voice->guarded = voice->frames >= GuardedFrames;
    if (voice->guarded) voice->held.assign(static_cast<std::size_t>(Reach) * channels, 0.0f);
    std::lock_guard<PiMutex> lock(m_);
    voice->step = voice->target = stepOf(*voice);
    voice->direct = voice->wantsDirect() ? DeclickFrames : 0;
    if (voice->guarded) voice->layZone(true);
    Voice* v = voice.get();
    voices_.push_back(std::move(voice));
    return v;
}

void Mixer::removeVoice(Voice* voice) {
    std::unique_ptr<Voice> gone;  // freed after the lock: a ring of megabytes takes a while
    std::lock_guard<PiMutex> lock(m_);
    fadeOut(voice);
    auto it = std::find_if(voices_.begin(), voices_.end(),
                           [voice](const std::unique_ptr<Voice>& v) { return v.get() == voice; });
    if (it != voices_.end()) {
        gone = std::move(*it);
        voices_.erase(it);
    }
}

void Mixer::write(Voice* voice, std::uint32_t firstSample, const std::int16_t* samples,
                  std::uint32_t count) {
    // A piece at a time, each under the lock on its own: the audio thread never waits for
    // more than one piece (a refill of half a ring is 176400 samples).
    constexpr std::uint32_t Piece = 8192;
    while (count > 0) {
        const std::uint32_t n = std::min(count, Piece);
        writeChunk(voice, firstSample, samples, n);
        firstSample += n;
        samples += n;
        count -= n;
    }
}

void Mixer::writeChunk(Voice* voice, std::uint32_t firstSample, const std::int16_t* samples,
                       std::uint32_t count) {
    std::lock_guard<PiMutex> lock(m_);
    float* ring = voice->frame(0);
    const std::uint32_t channels = voice->channels;
    const std::size_t total = static_cast<std::size_t>(voice->frames) * channels;
    const std::size_t end =
        std::min<std::size_t>(total, static_cast<std::size_t>(firstSample) + count);
    if (voice->guarded) voice->followCursor();
    // The zone as a sample range of the ring, which may wrap at its end.
    const std::size_t zoneFirst =
        static_cast<std::size_t>(voice->wrap(static_cast<std::int64_t>(voice->zoneEnd) - Reach)) *
        channels;
    const std::size_t zoneSamples = voice->zoned ? static_cast<std::size_t>(Reach) * channels : 0;
    for (std::size_t s = firstSample; s < end; ++s) {
        const float v = samples[s - firstSample] * (1.0f / 32768.0f);
        const std::size_t inZone = s >= zoneFirst ? s - zoneFirst : s + total - zoneFirst;
        if (inZone < zoneSamples)
            voice->held[inZone] = v;
        else
            ring[s] = v;
    }
    voice->refreshGuards();
}

void Mixer::play(Voice* voice, bool looping) {
    std::lock_guard<PiMutex> lock(m_);
    voice->looping = looping;
    if (voice->playing) return;
    voice->playing = true;
    voice->envLeft = DeclickFrames;
    // Faded in from silence: the path is chosen at once.
    voice->alignLeft = 0;
    voice->direct = voice->wantsDirect() ? DeclickFrames : 0;
}

void Mixer::stop(Voice* voice) {
    std::lock_guard<PiMutex> lock(m_);
    if (!voice->playing) return;
    fadeOut(voice);
    voice->playing = false;
    // Whatever was still gliding is reached at once: nothing sounds until the next play, which
    // starts on the whole frame at the cursor.
    voice->step = voice->target;
    voice->glideLeft = 0;
    voice->frac = 0;
    voice->gainL = voice->targetL;
    voice->gainR = voice->targetR;
    voice->panLeft = 0;
}

void Mixer::setRate(std::uint32_t rate) {
    std::lock_guard<PiMutex> lock(m_);
    if (rate == 0 || rate == rate_) return;
    rate_ = rate;
    stillStep_ = StepFor(StillBelowHz, rate_);
    glideFrames_ = static_cast<std::uint32_t>(std::uint64_t{GlideFrames} * rate / DeviceRate);
    for (auto& voice : voices_) {
        voice->step = voice->target = stepOf(*voice);
        voice->glideLeft = 0;
        voice->direct = voice->wantsDirect() ? DeclickFrames : 0;
    }
}

std::uint32_t Mixer::rate() const {
    std::lock_guard<PiMutex> lock(m_);
    return rate_;
}

bool Mixer::playing(const Voice* voice) const {
    std::lock_guard<PiMutex> lock(m_);
    return voice->playing;
}

bool Mixer::looping(const Voice* voice) const {
    std::lock_guard<PiMutex> lock(m_);
    return voice->looping;
}

std::uint32_t Mixer::cursor(const Voice* voice) const {
    std::lock_guard<PiMutex> lock(m_);
    return voice->pos;
}

void Mixer::setCursor(Voice* voice, std::uint32_t frame) {
    std::lock_guard<PiMutex> lock(m_);
    if (voice->playing) {
        fadeOut(voice);
        voice->envLeft = DeclickFrames;
    }
    voice->pos = frame % voice->frames;
    voice->frac = 0;
    voice->alignLeft = 0;
    voice->direct = voice->wantsDirect() ? DeclickFrames : 0;
    voice->jumped();
}

void Mixer::setFrequency(Voice* voice, std::uint32_t hz) {
    std::lock_guard<PiMutex> lock(m_);
    voice->hz = hz;
    voice->target = stepOf(*voice);
    if (voice->playing) {
        voice->glideLeft = glideFrames_;
    } else {
        voice->step = voice->target;
        voice->glideLeft = 0;
        voice->direct = voice->wantsDirect() ? DeclickFrames : 0;
    }
}

std::uint64_t Mixer::stepOf(const Voice& voice) const {
    if (steer_ < 0.0) return StepFor(voice.hz, rate_);
    // At most the fastest a buffer plays at, twice over: a hand can spin a record that fast.
    const double steered = std::min(static_cast<double>(voice.ownHz) * steer_, 200000.0);
    return static_cast<std::uint64_t>(
        std::llround(steered * static_cast<double>(UnitStep) / static_cast<double>(rate_)));
}

void Mixer::steer(double factor) {
    std::lock_guard<PiMutex> lock(m_);
    if (!(factor >= 0.0)) factor = -1.0;  // NaN too
    if (factor == steer_) return;
    steer_ = factor;
    for (auto& voice : voices_) {
        Voice* v = voice.get();
        v->target = stepOf(*v);
        if (v->playing) {
            v->glideLeft = v->target == v->step ? 0 : DeclickFrames;
        } else {
            v->step = v->target;
            v->glideLeft = 0;
            v->direct = v->wantsDirect() ? DeclickFrames : 0;
        }
    }
}

void Mixer::setGains(Voice* voice, float left, float right) {
    std::lock_guard<PiMutex> lock(m_);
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
    std::lock_guard<PiMutex> lock(m_);
    return voice->consumed;
}

void Mixer::fadeOut(Voice* voice) {
    if (!voice->playing) return;
    const float env = voice->envelope() * voice->hush;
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
    const std::int64_t start = static_cast<std::int64_t>(voice->pos) - Reach;
    for (std::uint32_t k = 0; k < frames; ++k)
        std::copy_n(voice->frame(voice->wrap(start + k)), voice->channels,
                    &tail->data[k * voice->channels]);
    tail->active = true;
    tail->channels = voice->channels;
    tail->frames = frames;
    tail->pos = Reach;
    tail->frac = voice->frac;
    tail->step = voice->step;
    tail->direct = voice->direct;
    tail->gainL = voice->gainL;
    tail->gainR = voice->gainR;
    tail->env = env;
    tail->envStep = env / static_cast<float>(DeclickFrames);
}

bool Mixer::passThrough(Voice* v, float*& acc, std::size_t& frames) {
    // Steady at exactly one frame per frame on a whole frame, at full volume and with no
    // ramp under way: the frames themselves go out, a run at a time, with what the loop below
    // would give them. A run stops where the ring ends or its guard zone is released.
    while (frames > 0) {
        if (v->glideLeft != 0 || v->panLeft != 0 || v->envLeft != 0 || v->hush != 1.0f ||
            v->direct != DeclickFrames ||
            !v->wantsDirect())
            return true;
        std::size_t run = std::min<std::size_t>(frames, v->frames - v->pos);
        if (v->zoned) {
            const std::uint64_t moved = v->consumed - v->zoneConsumed;
            run = std::min<std::size_t>(
                run, moved < static_cast<std::uint64_t>(Reach)
                         ? static_cast<std::size_t>(static_cast<std::uint64_t>(Reach) - moved)
                         : 1);
        }
        const float* f = v->frame(v->pos);
        const float gl = v->gainL, gr = v->gainR;
        if (v->channels == 2) {
            for (std::size_t i = 0; i < run; ++i) {
                acc[2 * i] += f[2 * i] * gl;
                acc[2 * i + 1] += f[2 * i + 1] * gr;
            }
        } else {
            for (std::size_t i = 0; i < run; ++i) {
                acc[2 * i] += f[i] * gl;
                acc[2 * i + 1] += f[i] * gr;
            }
        }
        acc += 2 * run;
        frames -= run;
        v->alignLeft = 0;
        if (!v->advance(static_cast<std::uint32_t>(run))) return false;
    }
    return false;
}

void Mixer::mixVoice(Voice* v, float* acc, std::size_t frames) {
    if (!passThrough(v, acc, frames)) return;
    const Interpolator& interp = Interpolator::instance();
    float w[Interpolator::MaxWeights];
    const int channels = static_cast<int>(v->channels);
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
        // A steered voice that stands still (a hand holds the record) falls silent over a
        // ramp, as a record does, and sounds again as it moves.
        if (steer_ >= 0.0 && v->step < stillStep_ && v->target < stillStep_) {
            if (v->hush > 0.0f) v->hush = std::max(0.0f, v->hush - 1.0f / DeclickFrames);
        } else if (v->hush < 1.0f) {
            v->hush = std::min(1.0f, v->hush + 1.0f / DeclickFrames);
        }
        if (v->hush != 1.0f) env *= v->hush;
        // The direct path's share moves a ramp's step towards where the step and the position
        // say it belongs, so entering and leaving it crossfade with the kernel.
        if (v->wantsDirect()) {
            if (v->direct < DeclickFrames) ++v->direct;
        } else if (v->direct > 0) {
            --v->direct;
        }
        float l = 0.0f, r = 0.0f;
        if (v->direct < DeclickFrames) {
            int first = 0;
            const int count = interp.weights(v->frac / PhaseUnit,
                                             static_cast<double>(v->step) / PhaseUnit, w, &first);
            Convolve(v->frame(static_cast<std::int64_t>(v->pos) + first), w, count, channels, l, r);
        }
        if (v->direct > 0) {
            float dl = 0.0f, dr = 0.0f;
            Direct(v->frame(v->pos), v->frac, channels, dl, dr);
            Blend(v->direct, l, r, dl, dr, l, r);
        }
        acc[2 * i] += l * v->gainL * env;
        acc[2 * i + 1] += r * v->gainR * env;

        // Back at exactly one frame per frame between two frames: the read position slides to
        // the nearer whole frame over a glide's time (a speed within 0.12% of one), and the
        // direct path takes over from there.
        std::int64_t nudge = 0;
        if (v->step == UnitStep && v->target == UnitStep && v->frac != 0) {
            if (v->alignLeft == 0) v->alignLeft = glideFrames_;
            const std::int64_t gap = v->frac >= (1u << 31)
                                         ? static_cast<std::int64_t>(UnitStep - v->frac)
                                         : -static_cast<std::int64_t>(v->frac);
            nudge = gap / static_cast<std::int64_t>(v->alignLeft);
            --v->alignLeft;
        } else {
            v->alignLeft = 0;
        }
        const std::uint64_t f =
            static_cast<std::uint64_t>(v->frac) + v->step + static_cast<std::uint64_t>(nudge);
        const std::uint32_t carry = static_cast<std::uint32_t>(f >> 32);
        v->frac = static_cast<std::uint32_t>(f);
        if (!v->advance(carry)) return;
    }
}

void Mixer::mixTail(Tail* t, float* acc, std::size_t frames) {
    const Interpolator& interp = Interpolator::instance();
    float w[Interpolator::MaxWeights];
    const double speed = static_cast<double>(t->step) / PhaseUnit;
    const int channels = static_cast<int>(t->channels);
    for (std::size_t i = 0; i < frames; ++i) {
        if (t->env <= 0.0f || t->pos + Reach >= t->frames) {
            t->active = false;
            return;
        }
        float l = 0.0f, r = 0.0f;
        if (t->direct < DeclickFrames) {
            int first = 0;
            const int count = interp.weights(t->frac / PhaseUnit, speed, w, &first);
            Convolve(&t->data[static_cast<std::size_t>(t->pos + first) * channels], w, count,
                     channels, l, r);
        }
        if (t->direct > 0) {
            float dl = 0.0f, dr = 0.0f;
            Direct(&t->data[static_cast<std::size_t>(t->pos) * channels], t->frac, channels, dl,
                   dr);
            Blend(t->direct, l, r, dl, dr, l, r);
        }
        acc[2 * i] += l * t->gainL * t->env;
        acc[2 * i + 1] += r * t->gainR * t->env;
        t->env -= t->envStep;
        const std::uint64_t f = static_cast<std::uint64_t>(t->frac) + t->step;
        t->frac = static_cast<std::uint32_t>(f);
        t->pos += static_cast<std::uint32_t>(f >> 32);
    }
}

void Mixer::render(std::int16_t* out, std::size_t frames) {
    std::lock_guard<PiMutex> lock(m_);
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
