// The SDL output, under SDL's dummy driver (no sound card): the device list, opening by id,
// and the buffer operations of the UI thread while SDL's audio thread mixes (run under
// ThreadSanitizer in CI).
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sound/Output.h"
#include "platform/sys/DebugOutput.h"
#include "kit/SoundTestKit.h"

namespace {

using namespace sound;

// One entry of the device list as the enumeration callback gave it: hasId is false when the
// callback got a null guid, and id is then a value-initialised Guid rather than anything read.
struct Listed {
    bool hasId;
    Guid id;
    std::string description;
};

// The callback is a captureless lambda, so the vector reaches it through the void* context. Each
// description pointer is copied into a std::string at once, so the list does not depend on the
// callback's strings after it returns.
std::vector<Listed> ListDevices() {
    std::vector<Listed> list;
    EnumerateDevices(
        [](const Guid* guid, const char* description, const char*, void* context) {
            static_cast<std::vector<Listed>*>(context)->push_back(
                {guid != nullptr, guid != nullptr ? *guid : Guid{}, description});
            return true;
        },
        &list);
    return list;
}

class SdlOutput : public ::testing::Test {
  protected:
    void SetUp() override {
        // With overwrite set to 0, a driver already named in the environment is kept. Either way
        // the variable is set afterwards, which the driver-less test relies on when it reads it
        // back with getenv.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        UseSystemOutput();
    }
};

TEST_F(SdlOutput, ListsTheDefaultFirstThenEachDeviceWithANameMadeId) {
    const std::vector<Listed> list = ListDevices();
    ASSERT_FALSE(list.empty());
    EXPECT_FALSE(list[0].hasId);
    for (std::size_t i = 1; i < list.size(); ++i) {
        EXPECT_TRUE(list[i].hasId);
        EXPECT_EQ(list[i].id, DeviceIdFromName(list[i].description.c_str()));
    }
}

// The default device is opened with a null id, as the enumeration reported it. Each device is
// released before the next is opened, so no two are open at once.
TEST_F(SdlOutput, OpensTheDefaultAndEachListedDeviceButNoUnknownOne) {
    for (const Listed& entry : ListDevices()) {
        Device device;
        EXPECT_EQ(CreateDevice(entry.hasId ? &entry.id : nullptr, &device), DS_OK)
            << entry.description;
        device.Release();
    }
    const Guid unknown = DeviceIdFromName("no such device");
    Device device;
    EXPECT_EQ(CreateDevice(&unknown, &device), DSERR_NODRIVER);
    EXPECT_FALSE(device);
}

TEST_F(SdlOutput, WithoutADriverNeitherListNorOpenAndSaySDLsReason) {
    // This is not null, because SetUp has always set the variable by now.
    const std::string before = std::getenv("SDL_AUDIODRIVER");
    setenv("SDL_AUDIODRIVER", "nonexistent", 1);
    sys::DebugCapture debug;
    EXPECT_TRUE(ListDevices().empty());
    EXPECT_NE(debug.text().find("sound: SDL cannot list the output devices: "), std::string::npos)
        << debug.text();
    // Clearing here means the next check sees only what CreateDevice wrote, not the listing
    // message.
    debug.clear();
    Device device;
    EXPECT_TRUE(Failed(CreateDevice(nullptr, &device)));
    EXPECT_NE(debug.text().find("sound: SDL has no audio driver: "), std::string::npos)
        << debug.text();
    // Each line ends with SDL's own words, not nothing.
    EXPECT_GT(debug.text().size(), std::string("sound: SDL has no audio driver: \n").size());
    // The saved driver is put back so later tests in the process open the same driver as before.
    setenv("SDL_AUDIODRIVER", before.c_str(), 1);
}

TEST(DeviceId, IsTheSameForTheSameNameOnly) {
    EXPECT_EQ(DeviceIdFromName("Built-in Audio Analog Stereo"),
              DeviceIdFromName("Built-in Audio Analog Stereo"));
    EXPECT_NE(DeviceIdFromName("Built-in Audio Analog Stereo"),
              DeviceIdFromName("Built-in Audio Digital Stereo"));
    // Even the empty name yields an id unequal to the value-initialised Guid that Listed uses for
    // the default entry.
    EXPECT_NE(DeviceIdFromName(""), Guid{});
}

TEST_F(SdlOutput, BufferCallsRunBesideTheAudioThread) {
    Device device;
    ASSERT_EQ(CreateDevice(nullptr, &device), DS_OK);
    const WaveFormat f = soundtest::Pcm16(2, 44100);
    BufferDescription d;
    d.dwSize = BufferDescriptionSize;
    d.dwFlags = soundtest::AllControls;
    // 705600 bytes is 4 s of 16-bit stereo at 44100 Hz (44100 × 4 bytes = 176400 per second).
    d.dwBufferBytes = 705600;
    d.lpwfxFormat = &f;
    SoundBuffer a, b;
    ASSERT_EQ(device.CreateSoundBuffer(&d, &a), DS_OK);
    ASSERT_EQ(device.CreateSoundBuffer(&d, &b), DS_OK);
    ASSERT_EQ(a.Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // The work of many deck ticks, as fast as it goes: refills, frequency and pan changes,
    // cursor reads and jumps, swaps between the two buffers.
    for (int i = 0; i < 300; ++i) {
        // Even i makes b the live buffer and odd i makes a, so the two swap roles on every pass.
        SoundBuffer& live = i % 2 ? a : b;
        SoundBuffer& other = i % 2 ? b : a;
        void *p1 = nullptr, *p2 = nullptr;
        std::uint32_t n1 = 0, n2 = 0;
        // The offset alternates between 0 and 352800, so each Lock takes one 2-second half of the
        // 4-second buffer in turn.
        ASSERT_EQ(live.Lock((i % 2) * 352800, 352800, &p1, &n1, &p2, &n2, 0), DS_OK);
        // The sample index is at most 299, far inside the 176400 samples of the locked half.
        static_cast<std::int16_t*>(p1)[i] = static_cast<std::int16_t>(i);
        ASSERT_EQ(live.Unlock(p1, n1, p2, n2), DS_OK);
        // The frequency climbs from 30000 to 59900 Hz, and the pan runs from -1500 to 1490.
        ASSERT_EQ(live.SetFrequency(30000 + 100 * i), DS_OK);
        ASSERT_EQ(live.SetPan(i * 10 - 1500), DS_OK);
        std::uint32_t cursor = 0;
        ASSERT_EQ(live.GetCurrentPosition(&cursor, nullptr), DS_OK);
        if (i % 7 == 0) {
            // On every seventh pass the cursor jumps to 4·i bytes, which is always a whole 4-byte
            // frame.
            ASSERT_EQ(live.SetCurrentPosition(4 * i), DS_OK);
        }
        ASSERT_EQ(live.Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        ASSERT_EQ(other.Stop(), DS_OK);
    }
    a.Release();
    // The device's count must reach zero here even though b is still held.
    EXPECT_EQ(device.Release(), 0u);
    b.Release();  // after its device: harmless
}

}  // namespace
