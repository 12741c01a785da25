/*
 * Sets up the main dialog's controls: whether the progress bar or the time readouts show, the
 * device and codec lists with data stored per item, the pitch slider ranges, and the default radio
 * states. FillDeviceList puts a heap copy of each named device's id on its item as an address.
 * SelectSoundDevice reads that address back as the id to open, where 0 stands for the entry
 * without an id. FreeDeviceListData must run before the list is destroyed, to delete those copies.
 * Codec items carry the driver id itself, not a pointer.
 */
#include "window/ControlSetup.h"

#include "audio/SoundDevice.h"
#include "decode/CodecList.h"
#include "platform/ui/Dialog.h"
#include "window/ControlIds.h"

// The progress bar and the three time readouts sit on the same row of the template, so one set is
// shown and the other hidden, never both.
bool ShowProgress(ui::Dialog& dialog, bool on) {
    dialog.showControl(IDC_PROGRESS, on);
    dialog.showControl(IDC_TIME_ELAPSED, !on);
    dialog.showControl(IDC_TIME_REMAINING, !on);
    dialog.showControl(IDC_TIME_TOTAL, !on);
    return true;
}

std::uint32_t FillDeviceList(ui::Dialog& dialog, int listId) {
    SoundDeviceList devices;
    const std::uint32_t count = devices.enumerate();
    for (std::uint32_t i = 0; i < count; ++i) {
        const SoundDeviceEntry* entry = devices.at(i);
        if (entry == nullptr) continue;
        const int position = dialog.addString(listId, entry->description.value_or(""));
        // An entry with no id is taken as the default device and selected as it is added; were
        // there several, the last one added would keep the selection.
        if (entry->deviceGuid) {
            // The list owns the copy until FreeDeviceListData.
            auto* copy = new SoundDeviceGuid(*entry->deviceGuid);
            // A pointer is never 0, so 0 as item data can mark the entry with no copy for
            // FreeDeviceListData and SelectSoundDevice.
            dialog.setItemData(listId, position, reinterpret_cast<std::uintptr_t>(copy));
        } else {
            dialog.setCurSel(listId, position);
        }
    }
    return count;
}

std::uint32_t FreeDeviceListData(ui::Dialog& dialog, int listId) {
    std::uint32_t i = 0;
    // The count is read again on each pass, and the loop ends with i equal to it, which is what is
    // returned.
    for (; static_cast<int>(i) < dialog.itemCount(listId); ++i) {
        const std::uintptr_t data = dialog.itemData(listId, static_cast<int>(i));
        if (data == 0) continue;
        delete reinterpret_cast<SoundDeviceGuid*>(data);
        // Forget it, so that a second pass frees nothing twice.
        dialog.setItemData(listId, static_cast<int>(i), 0);
    }
    return i;
}

bool SelectSoundDevice(ui::Dialog& dialog, int listId) {
    // Closed first, so a failed open below leaves no device open rather than the old one.
    CloseSoundDevice();
    const std::uintptr_t data = dialog.itemData(listId, dialog.curSel(listId));
    SoundDeviceTarget target;
    target.window = &dialog;
    // A default entry's item data of 0 arrives here as a null id pointer.
    target.deviceGuid = reinterpret_cast<const SoundDeviceGuid*>(data);
    return OpenSoundDevice(target);
}

std::uint32_t FillCodecList(ui::Dialog& dialog, int listId) {
    CodecList codecs(WaveFormatMpegLayer3);
    const std::uint32_t count = codecs.enumerate();
    for (std::uint32_t i = 0; i < count; ++i) {
        const CodecEntry* entry = codecs.at(i);
        if (entry == nullptr) continue;
        const int position = dialog.addString(listId, entry->shortName.value_or(""));
        // The driver id goes straight into the item data; nothing is allocated, so there is
        // nothing to free for this list.
        dialog.setItemData(listId, position, entry->driverId);
    }
    // The combo is sorted by its template style, so this picks the name that sorts last, not the
    // codec enumerated last.
    dialog.setCurSel(listId, static_cast<int>(count) - 1);
    return count;
}

bool SetPitchRange(ui::Dialog& dialog, int percent) {
    // The position is read before the range changes and written back after, so the pitch survives
    // the switch; with 8%, 15000 would end at the new edge of 8192.
    const int position = dialog.sliderPosition(IDC_PITCH);
    // 8% gives -8192..8192 and 20% gives -20480..20480, counted in 1/1024 of a percent.
    dialog.setSliderRange(IDC_PITCH, -StepsPerPercent * percent, StepsPerPercent * percent);
    dialog.setSliderPosition(IDC_PITCH, position);
    return true;
}

bool InitPitchControls(ui::Dialog& dialog) {
    dialog.setChecked(IDC_RANGE_8, true);
    dialog.setChecked(IDC_RANGE_20, false);
    SetPitchRange(dialog, 8);
    // ±1024 steps is ±1% on the fine slider.
    dialog.setSliderRange(IDC_FINE_PITCH, -StepsPerPercent, StepsPerPercent);
    dialog.setSliderPosition(IDC_FINE_PITCH, 0);
    return true;
}

bool InitChannelButtons(ui::Dialog& dialog) {
    dialog.setChecked(IDC_STEREO, true);
    dialog.setChecked(IDC_LEFT, false);
    dialog.setChecked(IDC_RIGHT, false);
    return true;
}

bool HideReplaceButton(ui::Dialog& dialog) {
    dialog.showControl(IDC_REPLACE, false);
    return true;
}
