#pragma once
// The three choices of the window that hold for a whole run (the sound output, the MP3
// decoder, the channels), chosen at start by `--device`, `--decoder` and `--channels` or
// remembered from the last run, instead of the window's defaults.
#include <string>
#include <vector>

namespace ui {
class Dialog;
}

// Each value the full name of an entry as its list shows it; empty: the window's default.
struct StartChoices {
    std::string device;
    std::string decoder;
    std::string channels;

    bool operator==(const StartChoices&) const = default;
};

// Set by the entry before the window's start-up sequence, which takes them.
extern StartChoices startChoices;

// The names each list offers now, in the list's order (case-insensitive).
std::vector<std::string> DeviceChoices();
std::vector<std::string> DecoderChoices();
std::vector<std::string> ChannelChoices();

// The name among `names` that `text` names: the one it spells (case aside), else the first
// that starts with it, else the first that holds it; empty when none does or text is empty.
std::string MatchChoice(const std::vector<std::string>& names, const std::string& text);

// In the start-up sequence, once the lists are filled and before the device opens: selects
// the chosen device and decoder. After the channel buttons' set-up: checks the chosen one.
void SelectStartDevice(ui::Dialog& dialog);
void CheckStartChannels(ui::Dialog& dialog);

// What the window has chosen now (the entries' names; empty where nothing is selected).
StartChoices WindowChoices(const ui::Dialog& dialog);
