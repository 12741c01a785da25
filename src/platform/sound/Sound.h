#pragma once
// The sound platform as the system sees it: the list of output devices, a device with its
// primary format, and looping sound buffers that our software mixer plays. The shapes are
// those of DirectSound 8 (objects with Release, HRESULT-style results where a negative value
// is a failure, the same flags and codes) so that the audio code keeps its steps; the code
// behind them is our own, playing through SDL2 or the manual output (ManualOutput.h).
//
// Threads: every call here is made on the UI thread. The mixer runs in the output's thread.
#include <array>
#include <cstdint>
#include <memory>

namespace sound {

// ---- Result codes ---------------------------------------------------------------------------

using Result = std::int32_t;

constexpr Result Code(std::uint32_t bits) {
    return static_cast<Result>(bits);
}
constexpr bool Failed(Result r) {
    return r < 0;
}

constexpr Result DS_OK = 0;
constexpr Result S_FALSE = 1;
constexpr Result DS_NO_VIRTUALIZATION = Code(0x0878000A);
constexpr Result DSERR_UNSUPPORTED = Code(0x80004001);
constexpr Result DSERR_NOINTERFACE = Code(0x80004002);
constexpr Result DSERR_GENERIC = Code(0x80004005);
constexpr Result DSERR_NOAGGREGATION = Code(0x80040110);
constexpr Result DSERR_ACCESSDENIED = Code(0x80070005);
constexpr Result DSERR_OUTOFMEMORY = Code(0x8007000E);
constexpr Result DSERR_INVALIDPARAM = Code(0x80070057);
constexpr Result DSERR_ALLOCATED = Code(0x8878000A);
constexpr Result DSERR_CONTROLUNAVAIL = Code(0x8878001E);
constexpr Result DSERR_INVALIDCALL = Code(0x88780032);
constexpr Result DSERR_PRIOLEVELNEEDED = Code(0x88780046);
constexpr Result DSERR_BADFORMAT = Code(0x88780064);
constexpr Result DSERR_NODRIVER = Code(0x88780078);
constexpr Result DSERR_ALREADYINITIALIZED = Code(0x88780082);
constexpr Result DSERR_BUFFERLOST = Code(0x88780096);
constexpr Result DSERR_OTHERAPPHASPRIO = Code(0x887800A0);
constexpr Result DSERR_UNINITIALIZED = Code(0x887800AA);
constexpr Result DSERR_BUFFERTOOSMALL = Code(0x887800B4);
constexpr Result DSERR_DS8_REQUIRED = Code(0x887800BE);
constexpr Result DSERR_SENDLOOP = Code(0x887800C8);
constexpr Result DSERR_BADSENDBUFFERGUID = Code(0x887800D2);
constexpr Result DSERR_FXUNAVAILABLE = Code(0x887800DC);
constexpr Result DSERR_OBJECTNOTFOUND = Code(0x88781161);

// ---- Constants ------------------------------------------------------------------------------

// Cooperative levels.
constexpr std::uint32_t DSSCL_NORMAL = 1;
constexpr std::uint32_t DSSCL_PRIORITY = 2;
constexpr std::uint32_t DSSCL_EXCLUSIVE = 3;
constexpr std::uint32_t DSSCL_WRITEPRIMARY = 4;

// Buffer capabilities (BufferDescription::dwFlags).
constexpr std::uint32_t DSBCAPS_PRIMARYBUFFER = 0x1;
constexpr std::uint32_t DSBCAPS_STATIC = 0x2;
constexpr std::uint32_t DSBCAPS_LOCHARDWARE = 0x4;
constexpr std::uint32_t DSBCAPS_LOCSOFTWARE = 0x8;
constexpr std::uint32_t DSBCAPS_CTRL3D = 0x10;
constexpr std::uint32_t DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr std::uint32_t DSBCAPS_CTRLPAN = 0x40;
constexpr std::uint32_t DSBCAPS_CTRLVOLUME = 0x80;
constexpr std::uint32_t DSBCAPS_GLOBALFOCUS = 0x8000;
constexpr std::uint32_t DSBCAPS_GETCURRENTPOSITION2 = 0x10000;

// Play flags, status bits, lock flags.
constexpr std::uint32_t DSBPLAY_LOOPING = 0x1;
constexpr std::uint32_t DSBSTATUS_PLAYING = 0x1;
constexpr std::uint32_t DSBSTATUS_LOOPING = 0x4;
constexpr std::uint32_t DSBLOCK_FROMWRITECURSOR = 0x1;
constexpr std::uint32_t DSBLOCK_ENTIREBUFFER = 0x2;

// Limits of frequency (Hz), pan (hundredths of a dB) and buffer size (bytes).
constexpr std::uint32_t DSBFREQUENCY_ORIGINAL = 0;
constexpr std::uint32_t DSBFREQUENCY_MIN = 100;
constexpr std::uint32_t DSBFREQUENCY_MAX = 100000;
constexpr std::int32_t DSBPAN_LEFT = -10000;
constexpr std::int32_t DSBPAN_CENTER = 0;
constexpr std::int32_t DSBPAN_RIGHT = 10000;
constexpr std::uint32_t DSBSIZE_MIN = 4;
constexpr std::uint32_t DSBSIZE_MAX = 0x0FFFFFFF;

constexpr std::uint16_t WAVE_FORMAT_PCM = 1;

// ---- Records --------------------------------------------------------------------------------

// A device identifier (16 bytes, as a GUID).
using Guid = std::array<std::uint8_t, 16>;

// A PCM wave format (the WAVEFORMATEX record).
struct WaveFormat {
    std::uint16_t wFormatTag = 0;
    std::uint16_t nChannels = 0;
    std::uint32_t nSamplesPerSec = 0;
    std::uint32_t nAvgBytesPerSec = 0;
    std::uint16_t nBlockAlign = 0;
    std::uint16_t wBitsPerSample = 0;
    std::uint16_t cbSize = 0;
};

// What CreateSoundBuffer is asked for (the DSBUFFERDESC record). dwSize must be
// BufferDescriptionSize, the size of the record in its 32-bit layout: four 32-bit fields, a
// 32-bit format pointer and the 16-byte 3D algorithm GUID.
struct BufferDescription {
    std::uint32_t dwSize = 0;
    std::uint32_t dwFlags = 0;
    std::uint32_t dwBufferBytes = 0;
    std::uint32_t dwReserved = 0;
    const WaveFormat* lpwfxFormat = nullptr;
    Guid guid3DAlgorithm{};
};
constexpr std::uint32_t BufferDescriptionSize = 36;

// Interfaces a sound buffer answers to.
enum class BufferInterface { SoundBuffer, SoundBuffer8 };
constexpr BufferInterface IID_IDirectSoundBuffer = BufferInterface::SoundBuffer;
constexpr BufferInterface IID_IDirectSoundBuffer8 = BufferInterface::SoundBuffer8;

// ---- Objects --------------------------------------------------------------------------------
//
// Device and SoundBuffer are handles: copies refer to the same object, which counts its
// references (Release gives one back; QueryInterface takes one). A handle that was released,
// or whose object's last reference is gone, is dead: every call on it fails with
// DSERR_INVALIDCALL. A default-made handle is none and fails the same way.

class SoundBuffer {
  public:
    struct Core;

    SoundBuffer() = default;
    explicit operator bool() const { return core_ != nullptr; }

    // Another reference to the same buffer, as the asked interface.
    Result QueryInterface(BufferInterface iid, SoundBuffer* out);
    // Play cursor (byte offset of the frame the mixer reads next) and write cursor (from where
    // writing is safe); either pointer may be null, not both.
    Result GetCurrentPosition(std::uint32_t* playCursor, std::uint32_t* writeCursor) const;
    // Moves the play cursor to a byte offset, aligned down to a whole frame.
    Result SetCurrentPosition(std::uint32_t offset);
    // reserved and priority must be 0; DSBPLAY_LOOPING plays the ring until Stop.
    Result Play(std::uint32_t reserved, std::uint32_t priority, std::uint32_t flags);
    // Stops; the content and the play cursor stay.
    Result Stop();
    // Write access to bytes offset .. offset + bytes - 1 of the ring: the first part up to the
    // ring's end, the rest from its start. The bytes reach the mixer at Unlock.
    Result Lock(std::uint32_t offset, std::uint32_t bytes, void** ptr1, std::uint32_t* bytes1,
                void** ptr2, std::uint32_t* bytes2, std::uint32_t flags);
    Result Unlock(void* ptr1, std::uint32_t bytes1, void* ptr2, std::uint32_t bytes2);
    // Playback frequency in Hz, DSBFREQUENCY_MIN .. DSBFREQUENCY_MAX, or DSBFREQUENCY_ORIGINAL
    // for the format's own rate. Needs DSBCAPS_CTRLFREQUENCY.
    Result SetFrequency(std::uint32_t hz);
    Result GetFrequency(std::uint32_t* hz);
    // Pan in hundredths of a decibel of attenuation of the other channel, DSBPAN_LEFT ..
    // DSBPAN_RIGHT (at either end the other channel is silent). Needs DSBCAPS_CTRLPAN.
    Result SetPan(std::int32_t pan);
    Result GetPan(std::int32_t* pan);
    Result GetStatus(std::uint32_t* status);
    // The primary buffer's format: PCM, 2 channels, 44100 Hz, 16 bits is the one the mixer
    // plays; others are DSERR_BADFORMAT. Needs DSSCL_PRIORITY or higher.
    Result SetFormat(const WaveFormat* format);
    // Gives back this handle's reference (the handle becomes none); returns the count left.
    std::uint32_t Release();

    // Frames the mixer has consumed from this buffer since it was made (for measurements).
    std::uint64_t FramesConsumed() const;

  private:
    friend class Device;
    std::shared_ptr<Core> core_;
};

class Device {
  public:
    struct Core;

    Device() = default;
    explicit operator bool() const { return core_ != nullptr; }

    // window: an opaque handle of the window the device plays for (may be null).
    Result SetCooperativeLevel(const void* window, std::uint32_t level);
    Result CreateSoundBuffer(const BufferDescription* description, SoundBuffer* out);
    std::uint32_t Release();

  private:
    friend Result CreateDevice(const Guid* guid, Device* out);
    std::shared_ptr<Core> core_;
};

// Called once per output device: first the system's default output with no id, then one per
// device of the output with a 16-byte id made from its name. Return false to stop.
using EnumerateCallback = bool (*)(const Guid* guid, const char* description, const char* module,
                                   void* context);
Result EnumerateDevices(EnumerateCallback callback, void* context);

// Opens the device with that id (null: the default output), mixing at 44100 Hz, 2 channels,
// 16 bits. DSERR_NODRIVER when there is no such device or it cannot be opened.
Result CreateDevice(const Guid* guid, Device* out);

}  // namespace sound
