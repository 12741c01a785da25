#pragma once
// `--device`, `--decoder`, `--channels`, `--buffer` and `--jack-connect`: the choices of a
// run given on the command line, or remembered from the last run where the command line
// gives none (a remembered one that no longer matches is passed over in silence).
#include <string>

#include "window/StartChoices.h"

// The texts as given (or as remembered); empty: not given.
struct ChoiceTexts {
    std::string device;
    std::string decoder;
    std::string channels;
    std::string buffer;       // frames, decimal
    std::string jackConnect;  // never remembered

    bool any() const {
        return !device.empty() || !decoder.empty() || !channels.empty() || !buffer.empty() ||
               !jackConnect.empty();
    }
};

// The keys of the user's settings that keep them.
constexpr const char* DeviceSettingKey = "sound/device";
constexpr const char* DecoderSettingKey = "sound/decoder";
constexpr const char* ChannelsSettingKey = "sound/channels";
constexpr const char* BufferSettingKey = "sound/buffer";

// Finds what the texts name in the lists of this machine and sets them for the window's
// start-up (startChoices) and for the sound output. False after saying why on stderr (a
// given text that names nothing, with the list of what there is; a bad buffer size or port
// pair): a usage error.
bool TakeChoices(const ChoiceTexts& given, const ChoiceTexts& remembered);
