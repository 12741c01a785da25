// A device that goes away while playing: the deck goes on in silence (the buffers keep moving)
// and the debug output says so once.
#include <atomic>

#include "platform/sound/Output.h"
#include "platform/sys/DebugOutput.h"
#include "kit/SoundTestKit.h"

namespace {

using namespace sound;

// Shared with UnpluggableOutput::lost so the test can pull the device out without a handle on the
// output the device opens.
std::atomic<bool> gUnplugged{false};

class UnpluggableOutput : public Output {
  public:
    bool lost() const override { return gUnplugged; }
};

Result ListNothing(EnumerateCallback, void*) {
    return DS_OK;
}

// Ignores the requested device and mixer and always hands back a fresh UnpluggableOutput.
Result OpenUnpluggable(const Guid*, std::shared_ptr<Mixer>, std::unique_ptr<Output>* out) {
    *out = std::make_unique<UnpluggableOutput>();
    return DS_OK;
}

const OutputDriver Unpluggable = {"unpluggable", ListNothing, OpenUnpluggable};

TEST(DeviceLoss, PlaysOnInSilenceWithOneDebugLine) {
    gUnplugged = false;
    // Must come before CreateDevice, which is the call that opens the output.
    OverrideNextOutput(&Unpluggable);
    Device device;
    ASSERT_EQ(CreateDevice(nullptr, &device), DS_OK);
    const WaveFormat f = soundtest::Pcm16(2, 44100);
    BufferDescription d;
    d.dwSize = BufferDescriptionSize;
    d.dwFlags = soundtest::AllControls;
    // Four seconds of 16-bit stereo at 44100 Hz: 44100 × 4 bytes = 176400 a second, × 4 = 705600.
    d.dwBufferBytes = 705600;
    d.lpwfxFormat = &f;
    SoundBuffer b;
    ASSERT_EQ(device.CreateSoundBuffer(&d, &b), DS_OK);
    ASSERT_EQ(b.Play(0, 0, DSBPLAY_LOOPING), DS_OK);

    // Capture starts after setup, so a position read while still attached must leave it empty.
    sys::DebugCapture capture;
    std::uint32_t cursor = 0;
    ASSERT_EQ(b.GetCurrentPosition(&cursor, nullptr), DS_OK);
    EXPECT_EQ(capture.text(), "");

    gUnplugged = true;
    // Every call keeps succeeding after the loss, and five rounds of them still yield the message
    // only once.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(b.GetCurrentPosition(&cursor, nullptr), DS_OK);
        EXPECT_EQ(b.SetFrequency(40000 + i), DS_OK);
        EXPECT_EQ(b.Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    }
    EXPECT_EQ(capture.text(), "sound: the output device is gone; playing on in silence\n");
    std::uint32_t status = 0;
    EXPECT_EQ(b.GetStatus(&status), DS_OK);
    EXPECT_EQ(status & DSBSTATUS_PLAYING, DSBSTATUS_PLAYING);
    b.Release();
    EXPECT_EQ(device.Release(), 0u);
    // Reset so later tests find the device attached.
    gUnplugged = false;
}

}  // namespace
