// The buffer and device operations: what each accepts, and the code each failure gives.
#include "platform/sound/Mixer.h"
#include "kit/SoundTestKit.h"

namespace {

using namespace sound;
using soundtest::ManualDevice;
using soundtest::Pcm16;

// Tests reach the fixture's device, output and make, fill, pull and cursor helpers unqualified;
// BufferApi adds nothing of its own.
class BufferApi : public ManualDevice {};

// One CreateSoundBuffer call: the description fields, whether lpwfxFormat points at format, and
// the result expected.
struct DescriptionCase {
    const char* what;
    std::uint32_t size, flags, bytes, reserved;
    bool withFormat;
    WaveFormat format;
    Result expected;
};

// Works on a copy, so a case can vary one field of a valid format inline without touching the
// original.
WaveFormat With(WaveFormat f, void (*change)(WaveFormat&)) {
    change(f);
    return f;
}

TEST_F(BufferApi, CreateSoundBufferChecksTheDescription) {
    const WaveFormat stereo = Pcm16(2, 44100);
    // The cases show the rules. dwSize must be 36, and dwReserved must be 0. The format must be
    // 16-bit PCM with one or two channels, a rate from 100 to 100000 Hz and a matching block
    // align. The byte count must be whole frames, so 1002 fails for 4-byte stereo frames. A
    // primary buffer must come with neither bytes nor a format.
    const DescriptionCase cases[] = {
        {"the deck's ring", 36, 0x180E8, 705600, 0, true, stereo, DS_OK},
        {"mono at 8000 Hz", 36, 0x60, 4000, 0, true, Pcm16(1, 8000), DS_OK},
        {"the smallest buffer", 36, 0, DSBSIZE_MIN, 0, true, stereo, DS_OK},
        {"dwSize of a 64-bit layout", 40, 0x180E8, 705600, 0, true, stereo, DSERR_INVALIDPARAM},
        {"dwReserved set", 36, 0, 4000, 1, true, stereo, DSERR_INVALIDPARAM},
        {"no format", 36, 0, 4000, 0, false, stereo, DSERR_INVALIDPARAM},
        {"not PCM", 36, 0, 4000, 0, true, With(stereo, [](WaveFormat& f) { f.wFormatTag = 2; }),
         DSERR_BADFORMAT},
        {"three channels", 36, 0, 6000, 0, true,
         With(stereo,
              [](WaveFormat& f) {
                  // Block align and byte rate are made consistent here, so the refusal comes from
                  // the channel count alone.
                  f.nChannels = 3;
                  f.nBlockAlign = 6;
                  f.nAvgBytesPerSec = 6 * 44100;
              }),
         DSERR_BADFORMAT},
        {"8 bits", 36, 0, 4000, 0, true,
         With(stereo,
              [](WaveFormat& f) {
                  // Block align and byte rate again match, so only the 8-bit sample size is
                  // refused.
                  f.wBitsPerSample = 8;
                  f.nBlockAlign = 2;
                  f.nAvgBytesPerSec = 2 * 44100;
              }),
         DSERR_BADFORMAT},
        {"a rate below 100 Hz", 36, 0, 4000, 0, true, Pcm16(2, 99), DSERR_BADFORMAT},
        {"a rate above 100000 Hz", 36, 0, 4000, 0, true, Pcm16(2, 100001), DSERR_BADFORMAT},
        {"a block align that does not fit", 36, 0, 4000, 0, true,
         With(stereo, [](WaveFormat& f) { f.nBlockAlign = 2; }), DSERR_BADFORMAT},
        {"too small", 36, 0, 2, 0, true, Pcm16(1, 44100), DSERR_INVALIDPARAM},
        {"a part of a frame", 36, 0, 1002, 0, true, stereo, DSERR_INVALIDPARAM},
        {"primary with bytes", 36, DSBCAPS_PRIMARYBUFFER, 4000, 0, false, stereo,
         DSERR_INVALIDPARAM},
        {"primary with a format", 36, DSBCAPS_PRIMARYBUFFER, 0, 0, true, stereo,
         DSERR_INVALIDPARAM},
        {"the device's primary", 36, 0x91, 0, 0, false, stereo, DS_OK},
    };
    // Each buffer that is created is released before the next case runs.
    for (const DescriptionCase& c : cases) {
        BufferDescription d;
        d.dwSize = c.size;
        d.dwFlags = c.flags;
        d.dwBufferBytes = c.bytes;
        d.dwReserved = c.reserved;
        d.lpwfxFormat = c.withFormat ? &c.format : nullptr;
        SoundBuffer b;
        EXPECT_EQ(device.CreateSoundBuffer(&d, &b), c.expected) << c.what;
        // The handle converts to true only when creation succeeded; a failed call leaves it empty.
        EXPECT_EQ(static_cast<bool>(b), c.expected == DS_OK) << c.what;
        if (b) b.Release();
    }
    SoundBuffer b;
    EXPECT_EQ(device.CreateSoundBuffer(nullptr, &b), DSERR_INVALIDPARAM);
}

// With make's arguments as channels, rate and frames, the default flags allow frequency and pan
// control.
TEST_F(BufferApi, FrequencyAndPanRanges) {
    SoundBuffer& b = make(2, 22050, 1000);
    struct {
        std::uint32_t hz;
        Result expected;
        std::uint32_t after;
    } frequencies[] = {
        {100, DS_OK, 100},
        {100000, DS_OK, 100000},
        {99, DSERR_INVALIDPARAM, 100000},
        {100001, DSERR_INVALIDPARAM, 100000},
        {DSBFREQUENCY_ORIGINAL, DS_OK, 22050},
    };
    // A refused frequency leaves the last good one, so 99 and 100001 both read back 100000.
    // DSBFREQUENCY_ORIGINAL restores the buffer's own 22050 Hz.
    for (const auto& c : frequencies) {
        EXPECT_EQ(b.SetFrequency(c.hz), c.expected) << c.hz;
        std::uint32_t hz = 0;
        EXPECT_EQ(b.GetFrequency(&hz), DS_OK);
        EXPECT_EQ(hz, c.after) << c.hz;
    }
    struct {
        std::int32_t pan;
        Result expected;
    } pans[] = {{-10000, DS_OK},
                {10000, DS_OK},
                {0, DS_OK},
                {-10001, DSERR_INVALIDPARAM},
                {10001, DSERR_INVALIDPARAM}};
    // Pan is taken from -10000 to 10000 inclusive.
    for (const auto& c : pans) EXPECT_EQ(b.SetPan(c.pan), c.expected) << c.pan;

    // A fourth argument of 0 gives a buffer without those controls, so both setters fail with
    // DSERR_CONTROLUNAVAIL.
    SoundBuffer& plain = make(2, 22050, 1000, 0);
    EXPECT_EQ(plain.SetFrequency(44100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain.SetPan(0), DSERR_CONTROLUNAVAIL);
}

// With 4-byte stereo frames the cursor rounds down to a frame start: 1001 becomes 1000 and 3999
// becomes 3996. An offset of 4000 lies past the 4000-byte ring and is refused, leaving the cursor
// as it was.
TEST_F(BufferApi, CursorIsAByteOffsetOfAWholeFrame) {
    SoundBuffer& b = make(2, 44100, 1000);
    EXPECT_EQ(b.SetCurrentPosition(1001), DS_OK);
    EXPECT_EQ(cursor(b), 1000u);
    EXPECT_EQ(b.SetCurrentPosition(3999), DS_OK);
    EXPECT_EQ(cursor(b), 3996u);
    EXPECT_EQ(b.SetCurrentPosition(4000), DSERR_INVALIDPARAM);
    EXPECT_EQ(cursor(b), 3996u);
    // At least one of the two outputs must be non-null.
    EXPECT_EQ(b.GetCurrentPosition(nullptr, nullptr), DSERR_INVALIDPARAM);
    std::uint32_t write = 0;
    EXPECT_EQ(b.GetCurrentPosition(nullptr, &write), DS_OK);
    EXPECT_EQ(write % 4, 0u);
}

// Both position arguments must be 0 and the looping flag is the only flag accepted. Status reads 0
// before Play, playing and looping after it, and 0 again after Stop.
TEST_F(BufferApi, PlayTakesOnlyTheLoopingFlag) {
    SoundBuffer& b = make(1, 44100, 1000);
    EXPECT_EQ(b.Play(1, 0, DSBPLAY_LOOPING), DSERR_INVALIDPARAM);
    EXPECT_EQ(b.Play(0, 1, DSBPLAY_LOOPING), DSERR_INVALIDPARAM);
    EXPECT_EQ(b.Play(0, 0, 0x10), DSERR_INVALIDPARAM);
    std::uint32_t status = 99;
    EXPECT_EQ(b.GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(b.Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(b.GetStatus(&status), DS_OK);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_EQ(b.Stop(), DS_OK);
    EXPECT_EQ(b.GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u);
}

// Locking 2000 bytes from 3000 gives 1000 up to the end, then 1000 wrapped from the start. p1 - p2
// == 3000 shows the second part begins at the ring's start.
TEST_F(BufferApi, LockSplitsARangeAtTheRingsEnd) {
    SoundBuffer& b = make(2, 44100, 1000);  // 4000 bytes
    void *p1 = nullptr, *p2 = nullptr;
    std::uint32_t n1 = 0, n2 = 0;
    ASSERT_EQ(b.Lock(3000, 2000, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 1000u);
    EXPECT_EQ(n2, 1000u);
    EXPECT_EQ(static_cast<std::uint8_t*>(p1) - static_cast<std::uint8_t*>(p2), 3000);
    EXPECT_EQ(b.Unlock(p1, n1, p2, n2), DS_OK);

    ASSERT_EQ(b.Lock(0, 4000, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 4000u);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(n2, 0u);
    EXPECT_EQ(b.Unlock(p1, n1, p2, n2), DS_OK);

    // DSBLOCK_ENTIREBUFFER ignores the offset and size and covers all 4000 bytes, in one or two
    // parts.
    ASSERT_EQ(b.Lock(123, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
    EXPECT_EQ(n1 + n2, 4000u);
    EXPECT_EQ(b.Unlock(p1, n1, p2, n2), DS_OK);

    // Refused: an offset at the end, a zero size, a size past the ring and a null first pointer.
    EXPECT_EQ(b.Lock(4000, 4, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b.Lock(0, 0, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b.Lock(0, 4004, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b.Lock(0, 4, nullptr, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);

    // Unlock is refused for a pointer Lock did not return and for a length greater than the ring
    // holds.
    std::uint8_t elsewhere[16];
    EXPECT_EQ(b.Unlock(elsewhere, 16, nullptr, 0), DSERR_INVALIDPARAM);
    ASSERT_EQ(b.Lock(0, 4, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(b.Unlock(p1, 4001, nullptr, 0), DSERR_INVALIDPARAM);
}

// QueryInterface adds a reference, so releasing first returns 1 and leaves the buffer alive
// through second.
TEST_F(BufferApi, AReleasedBufferFailsEveryCall) {
    SoundBuffer& first = make(2, 44100, 1000);
    fill(first, std::vector<std::int16_t>(2000, 10000));
    SoundBuffer second;
    ASSERT_EQ(first.QueryInterface(IID_IDirectSoundBuffer8, &second), DS_OK);
    SoundBuffer copy = second;  // a copy of the handle, with no reference of its own
    EXPECT_EQ(first.Release(), 1u);
    EXPECT_FALSE(first);
    EXPECT_EQ(first.Play(0, 0, DSBPLAY_LOOPING), DSERR_INVALIDCALL);
    EXPECT_EQ(second.Play(0, 0, DSBPLAY_LOOPING), DS_OK);  // the other reference still holds it
    // Frame 400 of the pulled mix carries the filled 10000 sample, so second really plays.
    EXPECT_EQ(soundtest::At(pull(500), 400).left, 10000);
    EXPECT_EQ(second.Release(), 0u);

    // After the last reference goes, both second and the reference-less copy fail every call with
    // DSERR_INVALIDCALL, and Release returns 0.
    std::uint32_t u = 0;
    std::int32_t i = 0;
    void *p1 = nullptr, *p2 = nullptr;
    std::uint32_t n1 = 0, n2 = 0;
    for (SoundBuffer* dead : {&copy, &second}) {
        EXPECT_EQ(dead->GetCurrentPosition(&u, nullptr), DSERR_INVALIDCALL);
        EXPECT_EQ(dead->SetCurrentPosition(0), DSERR_INVALIDCALL);
        EXPECT_EQ(dead->Play(0, 0, DSBPLAY_LOOPING), DSERR_INVALIDCALL);
        EXPECT_EQ(dead->Stop(), DSERR_INVALIDCALL);
        EXPECT_EQ(dead->Lock(0, 4, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDCALL);
        EXPECT_EQ(dead->Unlock(nullptr, 0, nullptr, 0), DSERR_INVALIDCALL);
        EXPECT_EQ(dead->SetFrequency(44100), DSERR_INVALIDCALL);
        EXPECT_EQ(dead->SetPan(0), DSERR_INVALIDCALL);
        EXPECT_EQ(dead->GetPan(&i), DSERR_INVALIDCALL);
        EXPECT_EQ(dead->GetStatus(&u), DSERR_INVALIDCALL);
        EXPECT_EQ(dead->Release(), 0u);
    }
    // The released buffer fades out of the mix.
    const std::vector<std::int16_t> out = pull(1000);
    EXPECT_GT(soundtest::At(out, 0).left, 9000);
    for (std::size_t f = DeclickFrames; f < 1000; ++f)
        ASSERT_EQ(soundtest::At(out, f).left, 0) << f;
}

// A primary buffer's SetFormat needs DSSCL_PRIORITY first, and level 5 is refused. After that the
// CD format is taken, Pcm16(1, 22050) gives DSERR_BADFORMAT and an inconsistent byte rate gives
// DSERR_INVALIDPARAM.
TEST_F(BufferApi, PrimaryFormatNeedsThePriorityLevel) {
    BufferDescription d;
    d.dwSize = BufferDescriptionSize;
    d.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME;
    SoundBuffer primary;
    ASSERT_EQ(device.CreateSoundBuffer(&d, &primary), DS_OK);
    const WaveFormat cd = Pcm16(2, 44100);
    EXPECT_EQ(primary.SetFormat(&cd), DSERR_PRIOLEVELNEEDED);
    EXPECT_EQ(device.SetCooperativeLevel(nullptr, 5), DSERR_INVALIDPARAM);
    EXPECT_EQ(device.SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    EXPECT_EQ(primary.SetFormat(&cd), DS_OK);
    const WaveFormat other = Pcm16(1, 22050);
    EXPECT_EQ(primary.SetFormat(&other), DSERR_BADFORMAT);
    const WaveFormat broken = With(cd, [](WaveFormat& f) { f.nAvgBytesPerSec = 1; });
    EXPECT_EQ(primary.SetFormat(&broken), DSERR_INVALIDPARAM);
    EXPECT_EQ(primary.SetFormat(nullptr), DSERR_INVALIDPARAM);
    SoundBuffer& secondary = make(2, 44100, 100);
    // SetFormat is for the primary only, and the primary has no frequency control.
    EXPECT_EQ(secondary.SetFormat(&cd), DSERR_INVALIDCALL);
    EXPECT_EQ(primary.SetFrequency(44100), DSERR_CONTROLUNAVAIL);
    primary.Release();
}

// Once the device's reference is released, its copy creates nothing, sets no level and the output
// is detached.
TEST_F(BufferApi, AReleasedDeviceMakesNoBuffers) {
    const WaveFormat f = Pcm16(2, 44100);
    BufferDescription d;
    d.dwSize = BufferDescriptionSize;
    d.dwBufferBytes = 4000;
    d.lpwfxFormat = &f;
    Device copy = device;
    EXPECT_EQ(device.Release(), 0u);
    SoundBuffer b;
    EXPECT_EQ(copy.CreateSoundBuffer(&d, &b), DSERR_INVALIDCALL);
    EXPECT_EQ(copy.SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DSERR_INVALIDCALL);
    EXPECT_FALSE(output->attached());
}

// Any non-null GUID is refused with DSERR_NODRIVER. Enumeration reports one device, the default,
// whose GUID pointer is null.
TEST_F(BufferApi, TheManualOutputHasOnlyTheDefaultDevice) {
    Guid id{};
    id[0] = 1;
    Device other;
    EXPECT_EQ(CreateDevice(&id, &other), DSERR_NODRIVER);
    EXPECT_FALSE(other);
    EXPECT_EQ(CreateDevice(nullptr, nullptr), DSERR_INVALIDPARAM);

    struct Seen {
        int count = 0;
        bool firstHasId = true;
    } seen;
    EnumerateDevices(
        [](const Guid* guid, const char*, const char*, void* context) {
            auto* s = static_cast<Seen*>(context);
            if (s->count++ == 0) s->firstHasId = guid != nullptr;
            return true;
        },
        &seen);
    EXPECT_EQ(seen.count, 1);
    EXPECT_FALSE(seen.firstHasId);
}

}  // namespace
