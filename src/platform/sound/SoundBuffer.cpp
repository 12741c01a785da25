/*
 * Implements the sound buffer handle's methods on a shared Core. Each call first turns the handle
 * into a live core through Live, then either answers from state kept in the core (frequency, pan,
 * format) or passes the request to the core's mixer voice. Writing takes two steps: Lock hands out
 * pointers into the core's image, and Unlock checks the ranges handed back and passes the samples
 * they touched to the mixer. The primary buffer has no voice, so voice methods refuse it or do
 * nothing for it, while SetFormat works only on it. Release counts down the references shared by
 * all handles of a core, and at zero it frees the voice and image and marks the core released.
 */
#include <cmath>

#include "platform/sound/Interpolator.h"
#include "platform/sound/SoundObjects.h"

namespace sound {

namespace {

// Gain of a channel attenuated by `hundredthsDb` (<= 0); silent at DSBPAN_LEFT/RIGHT.
float Attenuation(std::int32_t hundredthsDb) {
    // At or below DSBPAN_LEFT the gain is exactly zero rather than the small value the formula
    // would give.
    if (hundredthsDb <= DSBPAN_LEFT) return 0.0f;
    // Hundredths of a decibel to amplitude, 10^(dB/20): -600 gives 10^-0.3, about 0.50.
    return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

// The core behind a handle, or none when the handle is none or its buffer was released.
SoundBuffer::Core* Live(const std::shared_ptr<SoundBuffer::Core>& core) {
    // A released core counts as no core, so the methods treat a buffer released through another
    // handle like a missing one.
    return core && !core->released ? core.get() : nullptr;
}

}  // namespace

SoundBuffer::Core::~Core() {
    free();
}

// Nulls the voice after removing it, so a second call (the destructor after Release) removes
// nothing.
void SoundBuffer::Core::free() {
    if (voice != nullptr) mixer->removeVoice(voice);
    voice = nullptr;
    image.clear();
    image.shrink_to_fit();
}

Result SoundBuffer::QueryInterface(BufferInterface iid, SoundBuffer* out) {
    Core* c = Live(core_);
    if (c == nullptr) return DSERR_INVALIDCALL;
    if (out == nullptr) return DSERR_INVALIDPARAM;
    if (iid != IID_IDirectSoundBuffer && iid != IID_IDirectSoundBuffer8) return DSERR_NOINTERFACE;
    // The new handle shares the core and holds its own reference, so it needs its own Release.
    ++c->refs;
    out->core_ = core_;
    return DS_OK;
}

Result SoundBuffer::GetCurrentPosition(std::uint32_t* playCursor,
                                       std::uint32_t* writeCursor) const {
    Core* c = Live(core_);
    if (c == nullptr) return DSERR_INVALIDCALL;
    if (c->primary) return DSERR_INVALIDCALL;
    if (playCursor == nullptr && writeCursor == nullptr) return DSERR_INVALIDPARAM;
    // Polling first lets the device swap a lost output before the cursor is read.
    if (auto device = c->device.lock()) device->poll();
    // The ring's length in frames, the modulus for the write cursor.
    const std::uint32_t frames = c->bytes / c->format.nBlockAlign;
    const std::uint32_t cursor = c->mixer->cursor(c->voice);
    if (playCursor != nullptr) *playCursor = cursor * c->format.nBlockAlign;
    // The mixer reads up to the kernel's reach ahead of the play cursor.
    if (writeCursor != nullptr)
        *writeCursor = static_cast<std::uint32_t>(
            (static_cast<std::uint64_t>(cursor) + Interpolator::Reach + 1) % frames *
            c->format.nBlockAlign);
    return DS_OK;
}

Result SoundBuffer::SetCurrentPosition(std::uint32_t offset) {
    Core* c = Live(core_);
    if (c == nullptr || c->primary) return DSERR_INVALIDCALL;
    if (offset >= c->bytes) return DSERR_INVALIDPARAM;
    // The offset is rounded down to a frame: byte 10 with 4-byte frames sets frame 2.
    c->mixer->setCursor(c->voice, offset / c->format.nBlockAlign);
    return DS_OK;
}

Result SoundBuffer::Play(std::uint32_t reserved, std::uint32_t priority, std::uint32_t flags) {
    Core* c = Live(core_);
    if (c == nullptr) return DSERR_INVALIDCALL;
    // Of the flags, only DSBPLAY_LOOPING is accepted, and reserved and priority must be zero.
    if (reserved != 0 || priority != 0 || (flags & ~DSBPLAY_LOOPING) != 0)
        return DSERR_INVALIDPARAM;
    if (c->primary) return DS_OK;  // the device mixes all the time anyway
    if (auto device = c->device.lock()) device->poll();
    c->mixer->play(c->voice, (flags & DSBPLAY_LOOPING) != 0);
    return DS_OK;
}

Result SoundBuffer::Stop() {
    Core* c = Live(core_);
    if (c == nullptr) return DSERR_INVALIDCALL;
    if (!c->primary) c->mixer->stop(c->voice);
    return DS_OK;
}

Result SoundBuffer::Lock(std::uint32_t offset, std::uint32_t bytes, void** ptr1,
                         std::uint32_t* bytes1, void** ptr2, std::uint32_t* bytes2,
                         std::uint32_t flags) {
    Core* c = Live(core_);
    if (c == nullptr || c->primary) return DSERR_INVALIDCALL;
    if (ptr1 == nullptr || bytes1 == nullptr) return DSERR_INVALIDPARAM;
    if ((flags & ~(DSBLOCK_FROMWRITECURSOR | DSBLOCK_ENTIREBUFFER)) != 0) return DSERR_INVALIDPARAM;
    // ENTIREBUFFER replaces the requested size, and FROMWRITECURSOR then replaces the offset with
    // the write cursor.
    if (flags & DSBLOCK_ENTIREBUFFER) bytes = c->bytes;
    if (flags & DSBLOCK_FROMWRITECURSOR) {
        const Result r = GetCurrentPosition(nullptr, &offset);
        if (Failed(r)) return r;
    }
    if (offset >= c->bytes || bytes == 0 || bytes > c->bytes) return DSERR_INVALIDPARAM;
    auto* base = reinterpret_cast<std::uint8_t*>(c->image.data());
    // A range past the ring's end is split: a 1000-byte ring, offset 900 and 300 bytes gives 100
    // bytes at 900 and 200 at the start.
    const std::uint32_t first = std::min(bytes, c->bytes - offset);
    *ptr1 = base + offset;
    *bytes1 = first;
    if (ptr2 != nullptr) *ptr2 = bytes > first ? base : nullptr;
    // Without ptr2, the wrapped part goes unreported and only the first part is handed out.
    if (bytes2 != nullptr) *bytes2 = ptr2 != nullptr ? bytes - first : 0;
    return DS_OK;
}

Result SoundBuffer::Unlock(void* ptr1, std::uint32_t bytes1, void* ptr2, std::uint32_t bytes2) {
    Core* c = Live(core_);
    if (c == nullptr || c->primary) return DSERR_INVALIDCALL;
    auto* base = reinterpret_cast<std::uint8_t*>(c->image.data());
    struct Part {
        void* ptr;
        std::uint32_t bytes;
    };
    // Both parts are checked before either is forwarded, so a bad second part leaves the mixer
    // untouched.
    const Part parts[2] = {{ptr1, bytes1}, {ptr2, bytes2}};
    for (const Part& p : parts) {
        if (p.ptr == nullptr) {
            if (p.bytes != 0) return DSERR_INVALIDPARAM;
            continue;
        }
        auto* at = static_cast<std::uint8_t*>(p.ptr);
        // A pointer may sit exactly at the ring's end only with a length of zero.
        if (at < base || at > base + c->bytes ||
            p.bytes > static_cast<std::uint32_t>(base + c->bytes - at))
            return DSERR_INVALIDPARAM;
    }
    for (const Part& p : parts) {
        if (p.ptr == nullptr || p.bytes == 0) continue;
        const auto offset = static_cast<std::uint32_t>(static_cast<std::uint8_t*>(p.ptr) - base);
        const std::uint32_t firstSample = offset / 2;
        // Byte ranges become 16-bit sample ranges, start rounded down and end up: offset 5 with 4
        // bytes gives samples 2 to 4, count 3.
        const std::uint32_t endSample = (offset + p.bytes + 1) / 2;
        c->mixer->write(c->voice, firstSample, c->image.data() + firstSample,
                        endSample - firstSample);
    }
    return DS_OK;
}

Result SoundBuffer::SetFrequency(std::uint32_t hz) {
    Core* c = Live(core_);
    if (c == nullptr) return DSERR_INVALIDCALL;
    if (c->primary || !(c->flags & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
    // DSBFREQUENCY_ORIGINAL means the buffer's own rate and is resolved before the range check.
    if (hz == DSBFREQUENCY_ORIGINAL) hz = c->format.nSamplesPerSec;
    if (hz < DSBFREQUENCY_MIN || hz > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
    // Kept in the core so that GetFrequency answers without asking the mixer.
    c->frequency = hz;
    c->mixer->setFrequency(c->voice, hz);
    return DS_OK;
}

Result SoundBuffer::GetFrequency(std::uint32_t* hz) {
    Core* c = Live(core_);
    if (c == nullptr) return DSERR_INVALIDCALL;
    if (c->primary || !(c->flags & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
    if (hz == nullptr) return DSERR_INVALIDPARAM;
    *hz = c->frequency;
    return DS_OK;
}

Result SoundBuffer::SetPan(std::int32_t pan) {
    Core* c = Live(core_);
    if (c == nullptr) return DSERR_INVALIDCALL;
    if (c->primary || !(c->flags & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
    c->pan = pan;
    // The channel on the other side of the pan is attenuated; the near one keeps full level.
    const float left = pan > 0 ? Attenuation(-pan) : 1.0f;
    const float right = pan < 0 ? Attenuation(pan) : 1.0f;
    c->mixer->setGains(c->voice, left, right);
    return DS_OK;
}

Result SoundBuffer::GetPan(std::int32_t* pan) {
    Core* c = Live(core_);
    if (c == nullptr) return DSERR_INVALIDCALL;
    if (c->primary || !(c->flags & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    if (pan == nullptr) return DSERR_INVALIDPARAM;
    *pan = c->pan;
    return DS_OK;
}

Result SoundBuffer::GetStatus(std::uint32_t* status) {
    Core* c = Live(core_);
    if (c == nullptr) return DSERR_INVALIDCALL;
    if (status == nullptr) return DSERR_INVALIDPARAM;
    *status = 0;
    // The primary buffer always reports 0; LOOPING is reported only while playing.
    if (!c->primary && c->mixer->playing(c->voice)) {
        *status |= DSBSTATUS_PLAYING;
        if (c->mixer->looping(c->voice)) *status |= DSBSTATUS_LOOPING;
    }
    return DS_OK;
}

Result SoundBuffer::SetFormat(const WaveFormat* f) {
    Core* c = Live(core_);
    if (c == nullptr || !c->primary) return DSERR_INVALIDCALL;
    if (f == nullptr) return DSERR_INVALIDPARAM;
    auto device = c->device.lock();
    if (!device || device->released) return DSERR_INVALIDCALL;
    // Changing the primary format needs at least the priority cooperative level.
    if (device->level < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
    // The fields must agree: 16-bit stereo needs nBlockAlign 4 and nAvgBytesPerSec 4 times the
    // rate.
    if (f->wFormatTag != WAVE_FORMAT_PCM || f->nChannels < 1 || f->nChannels > 2 ||
        (f->wBitsPerSample != 8 && f->wBitsPerSample != 16) ||
        f->nBlockAlign != f->nChannels * f->wBitsPerSample / 8 ||
        f->nAvgBytesPerSec != f->nBlockAlign * f->nSamplesPerSec)
        return DSERR_INVALIDPARAM;
    // The mixer plays one format only.
    if (f->nChannels != DeviceChannels || f->nSamplesPerSec != DeviceRate ||
        f->wBitsPerSample != 16)
        return DSERR_BADFORMAT;
    // Only the stored format changes; the mixer is not told.
    c->format = *f;
    return DS_OK;
}

std::uint32_t SoundBuffer::Release() {
    Core* c = Live(core_);
    // A handle to no buffer or a released one just drops its pointer and reports 0.
    if (c == nullptr) {
        core_.reset();
        return 0;
    }
    const std::uint32_t left = --c->refs;
    if (left == 0) {
        // Marking it released before freeing makes Live refuse the core through every other handle
        // still holding it.
        c->released = true;
        c->free();
    }
    core_.reset();
    return left;
}

std::uint64_t SoundBuffer::FramesConsumed() const {
    Core* c = Live(core_);
    // 0 for no buffer, a released one, or the primary buffer, which has no voice.
    return c != nullptr && c->voice != nullptr ? c->mixer->consumed(c->voice) : 0;
}

}  // namespace sound
