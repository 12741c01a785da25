/*
 * Builds the names offered by the device, decoder and channel lists and matches typed text against
 * them. It also moves the shared startChoices into the dialog's lists and radio buttons, or reads
 * the dialog's current choices back into the same shape. Selecting compares names exactly; only
 * sorting and MatchChoice ignore case.
 */
#include "window/StartChoices.h"

#include <algorithm>
#include <cctype>

#include "window/ControlIds.h"
#include "audio/SoundDevice.h"
#include "decode/CodecList.h"
#include "platform/ui/Dialog.h"

StartChoices startChoices;

namespace {

// Casts to unsigned char first, since tolower on a negative char, such as a UTF-8 byte, is
// undefined.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The list's order: case-insensitive, as the window's sorted lists show them.
std::vector<std::string> Sorted(std::vector<std::string> names) {
    // stable_sort keeps names that differ only in case in their enumeration order.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return Lower(a) < Lower(b);
    });
    return names;
}

// The channel buttons and the name each one shows.
constexpr int ChannelButtons[] = {IDC_STEREO, IDC_LEFT, IDC_RIGHT};
constexpr const char* ChannelNames[] = {"Stereo", "Left", "Right"};

// Selects the entry named `name` in a list, if it is there.
void SelectByName(ui::Dialog& dialog, int listId, const std::string& name) {
    // An empty name, or one not in the list, leaves the current selection untouched.
    if (name.empty()) return;
    const auto& items = dialog.control(listId).items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].text == name) {
            dialog.setCurSel(listId, static_cast<int>(i));
            return;
        }
    }
}

std::string SelectedName(const ui::Dialog& dialog, int listId) {
    const ui::Control& list = dialog.control(listId);
    // An out-of-range selection, such as -1 for none, gives the empty name.
    if (list.selection < 0 || list.selection >= static_cast<int>(list.items.size())) return "";
    return list.items[static_cast<std::size_t>(list.selection)].text;
}

}  // namespace

std::vector<std::string> DeviceChoices() {
    SoundDeviceList devices;
    std::vector<std::string> names;
    const std::uint32_t count = devices.enumerate();
    for (std::uint32_t i = 0; i < count; ++i) {
        const SoundDeviceEntry* entry = devices.at(i);
        // An entry with no description still takes a place, as an empty name.
        if (entry != nullptr) names.push_back(entry->description.value_or(""));
    }
    return Sorted(std::move(names));
}

std::vector<std::string> DecoderChoices() {
    CodecList codecs(WaveFormatMpegLayer3);
    std::vector<std::string> names;
    const std::uint32_t count = codecs.enumerate();
    for (std::uint32_t i = 0; i < count; ++i) {
        const CodecEntry* entry = codecs.at(i);
        if (entry != nullptr) names.push_back(entry->shortName.value_or(""));
    }
    return Sorted(std::move(names));
}

std::vector<std::string> ChannelChoices() {
    return {std::begin(ChannelNames), std::end(ChannelNames)};
}

// Whole-name matches beat prefixes, and prefixes beat substrings: for {"Left", "Stereo"} the text
// "e" is neither a whole name nor a prefix, so the substring pass returns "Left".
std::string MatchChoice(const std::vector<std::string>& names, const std::string& text) {
    if (text.empty()) return "";
    const std::string wanted = Lower(text);
    for (const std::string& name : names)
        if (Lower(name) == wanted) return name;
    for (const std::string& name : names)
        if (Lower(name).rfind(wanted, 0) == 0) return name;
    for (const std::string& name : names)
        if (Lower(name).find(wanted) != std::string::npos) return name;
    return "";
}

void SelectStartDevice(ui::Dialog& dialog) {
    SelectByName(dialog, IDC_DEVICE, startChoices.device);
    SelectByName(dialog, IDC_CODEC, startChoices.decoder);
}

void CheckStartChannels(ui::Dialog& dialog) {
    for (std::size_t i = 0; i < std::size(ChannelButtons); ++i) {
        // Only a name equal to one of ChannelNames checks that button and clears the others; an
        // empty or unknown name changes nothing.
        if (startChoices.channels != ChannelNames[i]) continue;
        for (int button : ChannelButtons) dialog.setChecked(button, button == ChannelButtons[i]);
    }
}

StartChoices WindowChoices(const ui::Dialog& dialog) {
    StartChoices now;
    now.device = SelectedName(dialog, IDC_DEVICE);
    now.decoder = SelectedName(dialog, IDC_CODEC);
    for (std::size_t i = 0; i < std::size(ChannelButtons); ++i)
        if (dialog.isChecked(ChannelButtons[i])) now.channels = ChannelNames[i];
    return now;
}
