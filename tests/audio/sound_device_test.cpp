// The sound devices: ReportSoundResult's texts (each piece written on its own), the device
// list, and opening and closing the device.
#include <string>
#include <vector>

#include "kit/AudioTestKit.h"
#include "audio/SoundDevice.h"
#include "platform/sound/Sound.h"
#include "platform/sys/DebugOutput.h"

namespace {

// Every piece written to the debug output, one string per call.
class DebugPieces {
  public:
    // Installs a listener that stores each text it is handed as its own string, so a test sees how
    // a line was split into pieces and not only the joined line.
    DebugPieces() {
        sys::SetDebugListener([this](const char* text) { pieces.emplace_back(text); });
    }
    // The listener's lambda captures this, so it is cleared here; left installed, a later write
    // would call into an object that no longer exists.
    ~DebugPieces() { sys::SetDebugListener({}); }
    std::vector<std::string> pieces;

  private:
    // Declared after pieces, so it is constructed before the constructor body installs the
    // listener and destroyed only after the destructor body has cleared it.
    sys::DebugCapture quiet_;  // keeps the lines off stderr
};

using Pieces = std::vector<std::string>;

// Each listed code is written as exactly three pieces (the prefix, the code's text, a newline),
// and the call hands the code back unchanged.
TEST(ReportSoundResult, WritesTheTextOfEachCode) {
    const struct {
        std::uint32_t code;
        const char* text;
    } table[] = {
        {0x0878000A, "The buffer was created, but another 3-D algorithm was substituted."},
        {0x80004001, "The function called is not supported at this time."},
        {0x80004002, "The requested COM interface is not available."},
        {0x80004005, "An undetermined error occurred inside the DirectSound subsystem."},
        {0x80040110, "The object does not support aggregation."},
        {0x80070005, "The request failed because access was denied."},
        {0x8007000E,
         "The DirectSound subsystem could not allocate sufficient memory to complete the "
         "caller's request."},
        {0x80070057, "An invalid parameter was passed to the returning function."},
        {0x8878000A,
         "The request failed because resources, such as a priority level, were already in use "
         "by another caller."},
        {0x8878001E,
         "The buffer control (volume, pan, and so on) requested by the caller is not available."},
        {0x88780032, "This function is not valid for the current state of this object."},
        {0x88780046,
         "The caller does not have the priority level required for the function to succeed."},
        {0x88780064, "The specified wave format is not supported."},
        {0x88780078,
         "No sound driver is available for use, or the given GUID is not a valid DirectSound "
         "device ID."},
        {0x88780082, "The object is already initialized."},
        {0x88780096, "The buffer memory has been lost and must be restored."},
        {0x887800A0,
         "Another application has a higher priority level, preventing this call from "
         "succeeding."},
        {0x887800AA,
         "The IDirectSound8::Initialize method has not been called or has not been called "
         "successfully before other methods were called."},
        {0x887800B4, "The buffer size is not great enough to enable effects processing."},
        {0x887800BE,
         "A DirectSound object of class CLSID_DirectSound8 or later is required for the "
         "requested functionality. For more information, see IDirectSound8."},
        {0x887800C8, "A circular loop of send effects was detected."},
        {0x887800D2,
         "The GUID specified in an audiopath file does not match a valid mix-in buffer."},
        {0x887800DC,
         "The effects requested could not be found on the system, or they are in the wrong order "
         "or in the wrong location; for example, an effect expected in hardware was found in "
         "software."},
        {0x88781161, "The requested object was not found."},
    };
    // A fresh DebugPieces per row, so each row's pieces are checked on their own and never mixed
    // with an earlier row's.
    for (const auto& row : table) {
        DebugPieces debug;
        // The table holds codes as unsigned hex; the cast gives the signed value the function
        // takes, so 0x80004005, for example, arrives as a negative int32.
        const auto code = static_cast<std::int32_t>(row.code);
        EXPECT_EQ(ReportSoundResult(code), code);
        EXPECT_EQ(debug.pieces, (Pieces{"ZUZAV: ", row.text, "\n"})) << std::hex << row.code;
    }
}

// Codes 0 and 1 write nothing, even with a context; a context on a failure comes as three extra
// pieces, "(", the context and ")", before the newline; an unlisted code, negative or positive, is
// written as "Unknown error".
TEST(ReportSoundResult, SuccessWritesNothingAndTheRestFollowTheRule) {
    {
        DebugPieces debug;
        EXPECT_EQ(ReportSoundResult(0), 0);
        EXPECT_EQ(ReportSoundResult(1), 1);
        EXPECT_EQ(ReportSoundResult(0, "context"), 0);
        EXPECT_TRUE(debug.pieces.empty());
    }
    {
        DebugPieces debug;
        EXPECT_EQ(ReportSoundResult(static_cast<std::int32_t>(0x88780064), "SetFormat"),
                  static_cast<std::int32_t>(0x88780064));
        EXPECT_EQ(debug.pieces, (Pieces{"ZUZAV: ", "The specified wave format is not supported.",
                                        "(", "SetFormat", ")", "\n"}));
    }
    {
        DebugPieces debug;
        EXPECT_EQ(ReportSoundResult(static_cast<std::int32_t>(0x80000000)),
                  static_cast<std::int32_t>(0x80000000));
        EXPECT_EQ(ReportSoundResult(2), 2);  // another positive code: written, still success
        EXPECT_EQ(debug.pieces,
                  (Pieces{"ZUZAV: ", "Unknown error", "\n", "ZUZAV: ", "Unknown error", "\n"}));
    }
}

// add puts each device in front of the others, so at(0) is the last one added and at(count - 1)
// the first; at gives nullptr for any index at or past count.
TEST(SoundDeviceList, HoldsTheDevicesLastReportedFirst) {
    SoundDeviceList list;
    const SoundDeviceGuid second{2}, third{3};
    list.add("first", "m1", nullptr);
    list.add("second", "m2", &second);
    list.add("third", "m3", &third);
    ASSERT_EQ(list.count(), 3u);
    EXPECT_EQ(list.at(0)->description, "third");
    EXPECT_EQ(list.at(0)->deviceGuid, third);
    EXPECT_EQ(list.at(1)->module, "m2");
    EXPECT_EQ(list.at(2)->description, "first");
    // The first device was added with a null guid pointer, so its id has no value rather than a
    // zero id.
    EXPECT_FALSE(list.at(2)->deviceGuid.has_value());
    EXPECT_EQ(list.at(3), nullptr);
    EXPECT_EQ(list.at(100), nullptr);
    list.clear();
    EXPECT_EQ(list.count(), 0u);
    EXPECT_EQ(list.at(0), nullptr);
    // Null strings are accepted as well and leave the description without a value.
    list.add(nullptr, nullptr, nullptr);
    EXPECT_FALSE(list.at(0)->description.has_value());
}

// The fixture opens the device on the manual output, so the tests below start with soundDevice and
// primaryBuffer set and the output attached.
class SoundDevice : public audiotest::ManualSound {};

TEST_F(SoundDevice, TheListHasTheDefaultDeviceWithoutAnId) {
    SoundDeviceList list;
    // enumerate returns the number of devices it found; here that is one, the default, which has a
    // description but no id.
    EXPECT_EQ(list.enumerate(), 1u);
    EXPECT_FALSE(list.at(0)->deviceGuid.has_value());
    EXPECT_TRUE(list.at(0)->description.has_value());
}

// Closing clears soundDevice and primaryBuffer and detaches the output; a second close, with
// nothing open, still returns true.
TEST_F(SoundDevice, OpensWithAPrimaryBufferAndClosesTwiceHarmlessly) {
    EXPECT_TRUE(soundDevice);
    EXPECT_TRUE(primaryBuffer);
    EXPECT_TRUE(output->attached());
    EXPECT_TRUE(CloseSoundDevice());
    EXPECT_FALSE(soundDevice);
    EXPECT_FALSE(primaryBuffer);
    EXPECT_FALSE(output->attached());
    EXPECT_TRUE(CloseSoundDevice());
    // And opens again, as after a change of the device list's selection.
    EXPECT_TRUE(OpenSoundDevice({}));
    EXPECT_TRUE(output->attached());
}

TEST_F(SoundDevice, AnUnknownDeviceFailsToOpenWithItsText) {
    // The fixture's device is closed first, so the open below starts from a closed state.
    CloseSoundDevice();
    DebugPieces debug;
    const SoundDeviceGuid unknown{9, 9, 9};
    // A guid not in the device list fails with the no-driver text, and neither handle is left set.
    EXPECT_FALSE(OpenSoundDevice({nullptr, &unknown}));
    EXPECT_FALSE(soundDevice);
    EXPECT_FALSE(primaryBuffer);
    EXPECT_EQ(debug.pieces,
              (Pieces{"ZUZAV: ",
                      "No sound driver is available for use, or the given GUID is not a valid "
                      "DirectSound device ID.",
                      "\n"}));
}

}  // namespace
