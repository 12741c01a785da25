// The device list as the system's output reports it (no simulated platform here).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "window/ControlIds.h"
#include "window/ControlSetup.h"
#include "window/MainDialogTemplate.h"
#include "audio/SoundDevice.h"
#include "platform/ui/Dialog.h"

namespace {

std::string Lower(std::string s) {
    // Each char goes through unsigned char before tolower, because a negative value other than EOF
    // is undefined for it.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

TEST(DeviceList, SortedWithTheDefaultSelectedAndOnlyNamedDevicesCarryIds) {
    ui::Dialog dialog(MainDialogTemplate());
    SoundDeviceList devices;
    // The count from a direct enumeration is the expected size. The list is cleared again before
    // the dialog fills its own.
    const std::uint32_t expected = devices.enumerate();
    devices.clear();
    const std::uint32_t count = FillDeviceList(dialog, IDC_DEVICE);
    EXPECT_EQ(count, expected);
    const ui::Control& list = dialog.control(IDC_DEVICE);
    ASSERT_EQ(list.items.size(), count);
    // Neighbouring items are compared case-insensitively, so the sort is checked regardless of
    // letter case.
    for (std::size_t i = 1; i < list.items.size(); ++i) {
        EXPECT_LE(Lower(list.items[i - 1].text), Lower(list.items[i].text));
    }
    ASSERT_GE(list.selection, 0);
    // The selected item is the only one whose data is 0. Every other item carries a nonzero value.
    EXPECT_EQ(list.items[static_cast<std::size_t>(list.selection)].data, 0u);
    EXPECT_EQ(std::count_if(list.items.begin(), list.items.end(),
                            [](const ui::ListItem& item) { return item.data == 0; }),
              1);
    // Freeing reports one release per item, the same count the fill returned.
    EXPECT_EQ(FreeDeviceListData(dialog, IDC_DEVICE), count);
}

}  // namespace
