/*
 * Checks the choices given on the command line and those remembered, then applies them. The buffer
 * size and the JACK connection go straight to the sound layer. The device, decoder and channel
 * mode are matched against their lists and stored in startChoices only when all three resolve. A
 * given text that fails prints the reason to stderr and makes TakeChoices return false.
 */
#include "main/ChoiceOptions.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/sound/OutputChoice.h"

namespace {

// A given text that names none of `names`: the message, with the names there are.
bool NoMatch(const char* option, const char* what, const std::string& text,
             const std::vector<std::string>& names) {
    std::fprintf(stderr, "rezo77: %s '%s' matches no %s; the %ss here are:\n", option, text.c_str(),
                 what, what);
    for (const std::string& name : names) std::fprintf(stderr, "  %s\n", name.c_str());
    std::fprintf(stderr, "Try 'rezo77 --help'.\n");
    return false;
}

// Resolves one choice: the given text must match; a remembered one may not any more.
bool Resolve(const char* option, const char* what, const std::string& given,
             const std::string& remembered, std::vector<std::string> (*list)(), std::string* out) {
    // With nothing to match, *out is left as it was.
    if (given.empty() && remembered.empty()) return true;
    const std::vector<std::string> names = list();
    if (!given.empty()) {
        *out = MatchChoice(names, given);
        // NoMatch always returns false, so this is true only on a match; a miss also prints the
        // names that exist.
        return !out->empty() || NoMatch(option, what, given, names);
    }
    *out = MatchChoice(names, remembered);
    // A remembered name is not checked: *out takes whatever MatchChoice gives, and the result is
    // true even when nothing matched.
    return true;
}

// Frames as a decimal number, or 0 when the text is not one.
std::uint32_t ReadFrames(const std::string& text) {
    // At most six digits, so strtoul cannot overflow, and a sign, a space or "1e3" gives 0. "512"
    // gives 512.
    if (text.empty() || text.size() > 6 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
}

bool Usage(const std::string& why) {
    std::fprintf(stderr, "rezo77: %s\nTry 'rezo77 --help'.\n", why.c_str());
    return false;
}

}  // namespace

bool TakeChoices(const ChoiceTexts& given, const ChoiceTexts& remembered) {
    if (!given.buffer.empty()) {
        const std::uint32_t frames = ReadFrames(given.buffer);
        if (!sound::ValidBufferFrames(frames))
            return Usage("--buffer takes a power of two from 64 to 8192 frames, not '" +
                         given.buffer + "'");
        sound::ChooseBufferFrames(frames);
    } else {
        sound::ChooseBufferFrames(ReadFrames(remembered.buffer));  // ignored when invalid
    }
    // Only a given connection is read; no remembered one is consulted.
    if (!given.jackConnect.empty()) {
        sound::JackConnection connection;
        if (!sound::ReadJackConnection(given.jackConnect, &connection))
            return Usage("--jack-connect takes 'none' or two port names as LEFT,RIGHT, not '" +
                         given.jackConnect + "'");
        sound::ChooseJackConnection(connection);
    }
    // The buffer and JACK choices are already applied, so a failure below leaves them in effect
    // but leaves startChoices unchanged.
    StartChoices chosen;
    if (!Resolve("--device", "sound output", given.device, remembered.device, DeviceChoices,
                 &chosen.device) ||
        !Resolve("--decoder", "decoder", given.decoder, remembered.decoder, DecoderChoices,
                 &chosen.decoder) ||
        !Resolve("--channels", "channel mode", given.channels, remembered.channels, ChannelChoices,
                 &chosen.channels))
        return false;
    startChoices = chosen;
    return true;
}
