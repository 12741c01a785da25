// Placeholder: one default device that always opens. Replaced by the real device code.
#include "audio/SoundDevice.h"

std::uint32_t SoundDeviceList::enumerate() {
    add("Default output", "", nullptr);
    return count_;
}
const SoundDeviceEntry* SoundDeviceList::at(std::uint32_t index) const {
    const SoundDeviceEntry* e = head_.get();
    for (std::uint32_t i = 0; e != nullptr && i < index; ++i) e = e->next.get();
    return e;
}
void SoundDeviceList::clear() {
    head_.reset();
    count_ = 0;
}
bool SoundDeviceList::add(const char* description, const char* module, const SoundDeviceGuid* guid) {
    auto e = std::make_unique<SoundDeviceEntry>();
    if (description) e->description = description;
    if (module) e->module = module;
    if (guid) e->deviceGuid = *guid;
    e->next = std::move(head_);
    head_ = std::move(e);
    ++count_;
    return true;
}
bool OpenSoundDevice(const SoundDeviceTarget&) { return true; }
bool CloseSoundDevice() { return true; }
std::int32_t ReportSoundResult(std::int32_t code, const char*) { return code; }
