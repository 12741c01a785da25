/*
 * Keeps the program's sound output. SoundDeviceList gathers the platform's output devices into a
 * singly linked list through an enumeration callback, OpenSoundDevice opens one device for a
 * window and sets its primary buffer's format, and CloseSoundDevice releases both. The device and
 * the primary buffer are module globals on which the streams make their buffers. ReportSoundResult
 * writes each failing result code as text on the debug output and hands the code back, so calls
 * can be wrapped in it and tested in place.
 */
#include "audio/SoundDevice.h"

#include <new>

#include "platform/sys/DebugOutput.h"

ui::Dialog* soundWindow = nullptr;
sound::Device soundDevice;
sound::SoundBuffer primaryBuffer;

namespace {

// One row of the code-to-text table that ReportSoundResult searches.
struct ResultText {
    std::int32_t code;
    const char* text;
};

// The texts of the sound platform's result codes, as the debug output shows them.
const ResultText ResultTexts[] = {
    {sound::DS_NO_VIRTUALIZATION,
     "The buffer was created, but another 3-D algorithm was substituted."},
    {sound::DSERR_UNSUPPORTED, "The function called is not supported at this time."},
    {sound::DSERR_NOINTERFACE, "The requested COM interface is not available."},
    {sound::DSERR_GENERIC, "An undetermined error occurred inside the DirectSound subsystem."},
    {sound::DSERR_NOAGGREGATION, "The object does not support aggregation."},
    {sound::DSERR_ACCESSDENIED, "The request failed because access was denied."},
    {sound::DSERR_OUTOFMEMORY,
     "The DirectSound subsystem could not allocate sufficient memory to complete the caller's "
     "request."},
    {sound::DSERR_INVALIDPARAM, "An invalid parameter was passed to the returning function."},
    {sound::DSERR_ALLOCATED,
     "The request failed because resources, such as a priority level, were already in use by "
     "another caller."},
    {sound::DSERR_CONTROLUNAVAIL,
     "The buffer control (volume, pan, and so on) requested by the caller is not available."},
    {sound::DSERR_INVALIDCALL, "This function is not valid for the current state of this object."},
    {sound::DSERR_PRIOLEVELNEEDED,
     "The caller does not have the priority level required for the function to succeed."},
    {sound::DSERR_BADFORMAT, "The specified wave format is not supported."},
    {sound::DSERR_NODRIVER,
     "No sound driver is available for use, or the given GUID is not a valid DirectSound device "
     "ID."},
    {sound::DSERR_ALREADYINITIALIZED, "The object is already initialized."},
    {sound::DSERR_BUFFERLOST, "The buffer memory has been lost and must be restored."},
    {sound::DSERR_OTHERAPPHASPRIO,
     "Another application has a higher priority level, preventing this call from succeeding."},
    {sound::DSERR_UNINITIALIZED,
     "The IDirectSound8::Initialize method has not been called or has not been called "
     "successfully before other methods were called."},
    {sound::DSERR_BUFFERTOOSMALL,
     "The buffer size is not great enough to enable effects processing."},
    {sound::DSERR_DS8_REQUIRED,
     "A DirectSound object of class CLSID_DirectSound8 or later is required for the requested "
     "functionality. For more information, see IDirectSound8."},
    {sound::DSERR_SENDLOOP, "A circular loop of send effects was detected."},
    {sound::DSERR_BADSENDBUFFERGUID,
     "The GUID specified in an audiopath file does not match a valid mix-in buffer."},
    {sound::DSERR_FXUNAVAILABLE,
     "The effects requested could not be found on the system, or they are in the wrong order or "
     "in the wrong location; for example, an effect expected in hardware was found in software."},
    {sound::DSERR_OBJECTNOTFOUND, "The requested object was not found."},
};

// The enumeration callback: one entry per device at the front of the list; always goes on.
bool AddDevice(const sound::Guid* guid, const char* description, const char* module,
               void* context) {
    // The context is the list that enumerate passes. add's result is dropped, so a failed add only
    // leaves that device out.
    static_cast<SoundDeviceList*>(context)->add(description, module, guid);
    return true;
}

}  // namespace

std::uint32_t SoundDeviceList::enumerate() {
    // Entries already in the list stay, so calling again without clear adds each device a second
    // time, and the count includes them.
    sound::EnumerateDevices(&AddDevice, this);  // its result is not looked at
    return count_;
}

const SoundDeviceEntry* SoundDeviceList::at(std::uint32_t index) const {
    // Walks from the head: index 2 of 3 entries follows next twice. The count check keeps a
    // past-the-end index from walking at all.
    if (index >= count_) return nullptr;
    const SoundDeviceEntry* e = head_.get();
    for (std::uint32_t i = 0; e != nullptr && i < index; ++i) e = e->next.get();
    return e;
}

void SoundDeviceList::clear() {
    // Front to back, one entry at a time (no recursion down a long chain).
    while (head_) head_ = std::move(head_->next);
    count_ = 0;
}

bool SoundDeviceList::add(const char* description, const char* module,
                          const SoundDeviceGuid* guid) {
    // Every field is set before the entry is linked, so a bad_alloc while copying leaves the list
    // and the count as they were. count_ rises only after the link.
    try {
        auto e = std::make_unique<SoundDeviceEntry>();
        if (description != nullptr) e->description = description;
        if (module != nullptr) e->module = module;
        if (guid != nullptr) e->deviceGuid = *guid;
        e->next = std::move(head_);
        head_ = std::move(e);
    } catch (const std::bad_alloc&) {
        return false;  // the device is skipped
    }
    ++count_;
    return true;
}

bool OpenSoundDevice(const SoundDeviceTarget& target) {
    // The window is kept even when opening fails.
    soundWindow = target.window;
    if (sound::Failed(ReportSoundResult(sound::CreateDevice(target.deviceGuid, &soundDevice))))
        return false;
    // A refused cooperative level releases the device and empties the handle, so the device reads
    // as closed again.
    if (sound::Failed(ReportSoundResult(
            soundDevice.SetCooperativeLevel(soundWindow, sound::DSSCL_PRIORITY)))) {
        soundDevice.Release();
        soundDevice = sound::Device();
        return false;
    }
    sound::BufferDescription primary;
    primary.dwSize = sound::BufferDescriptionSize;
    primary.dwFlags =
        sound::DSBCAPS_PRIMARYBUFFER | sound::DSBCAPS_CTRL3D | sound::DSBCAPS_CTRLVOLUME;  // 0x91
    primary.dwBufferBytes = 0;
    primary.lpwfxFormat = nullptr;
    if (sound::Failed(ReportSoundResult(soundDevice.CreateSoundBuffer(&primary, &primaryBuffer))))
        return false;
    // The primary buffer is set to 2 channels of 16-bit samples at 44100 Hz: 4 bytes a frame,
    // 176400 bytes a second.
    sound::WaveFormat format;
    format.wFormatTag = sound::WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 44100;
    format.wBitsPerSample = 16;
    format.nBlockAlign = (16 / 8) * 2;
    format.nAvgBytesPerSec = 4 * 44100;
    format.cbSize = 0;
    return !sound::Failed(ReportSoundResult(primaryBuffer.SetFormat(&format)));
}

bool CloseSoundDevice() {
    // The buffer is released before the device it was made on. Each handle is emptied after
    // release, so a second call does nothing.
    if (primaryBuffer) primaryBuffer.Release();
    primaryBuffer = sound::SoundBuffer();
    if (soundDevice) soundDevice.Release();
    soundDevice = sound::Device();
    return true;
}

std::int32_t ReportSoundResult(std::int32_t code, const char* context) {
    // Success codes return at once and write nothing.
    if (code == sound::DS_OK || code == sound::S_FALSE) return code;
    const char* text = "Unknown error";
    // There is no break, so if a code had two rows the last would win. A code not in the table
    // prints Unknown error.
    for (const ResultText& t : ResultTexts)
        if (t.code == code) text = t.text;
    sys::OutputProblemText("ZUZAV: ");
    sys::OutputProblemText(text);
    // The context, such as a file path, follows the text in parentheses with no space between
    // them.
    if (context != nullptr) {
        sys::OutputProblemText("(");
        sys::OutputProblemText(context);
        sys::OutputProblemText(")");
    }
    sys::OutputProblemText("\n");
    return code;
}
