#pragma once
// The program's one connection to the sound output: the list of output devices, the open
// device, and ReportSoundResult through which every sound platform result passes.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/sound/Sound.h"

namespace ui {
class Dialog;
}

using SoundDeviceGuid = std::array<std::uint8_t, 16>;

struct SoundDeviceEntry {
    std::optional<std::string> description;
    std::optional<std::string> module;
    std::optional<SoundDeviceGuid> deviceGuid;  // none: the system's default device
    std::unique_ptr<SoundDeviceEntry> next;
};

// Devices in the reverse of the order the platform reported them (added at the front).
class SoundDeviceList {
  public:
    SoundDeviceList() = default;
    ~SoundDeviceList() { clear(); }
    SoundDeviceList(const SoundDeviceList&) = delete;
    SoundDeviceList& operator=(const SoundDeviceList&) = delete;

    std::uint32_t enumerate();
    const SoundDeviceEntry* at(std::uint32_t index) const;  // none past the end
    void clear();
    std::uint32_t count() const { return count_; }
    // Adds one device at the front (the enumeration callback); false when it cannot.
    bool add(const char* description, const char* module, const SoundDeviceGuid* guid);

  private:
    std::unique_ptr<SoundDeviceEntry> head_;
    std::uint32_t count_ = 0;
};

struct SoundDeviceTarget {
    ui::Dialog* window = nullptr;
    const SoundDeviceGuid* deviceGuid = nullptr;  // none: the default device
};

// The open device, module state: the window it was opened for, the device (none while closed)
// and its primary buffer (none while closed). The streams make their buffers on soundDevice.
extern ui::Dialog* soundWindow;
extern sound::Device soundDevice;
extern sound::SoundBuffer primaryBuffer;

bool OpenSoundDevice(const SoundDeviceTarget& target);
bool CloseSoundDevice();

// Writes "ZUZAV: <text>[(<context>)]\n" for every code but 0 and 1; returns the code.
std::int32_t ReportSoundResult(std::int32_t code, const char* context = nullptr);
