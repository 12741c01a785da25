#pragma once
// The user's settings kept across runs, by key, in the user's configuration file
// ($XDG_CONFIG_HOME/rezo77/rezo77.conf, else ~/.config/...): the sound output, the decoder,
// the channels and the device buffer chosen last. UI thread only; no Qt application needed.
#include <string>

namespace qtui {

// The value kept under `key` ("section/name"); empty when there is none.
std::string RememberedSetting(const std::string& key);
// Keeps `value` under `key`; a configuration folder that cannot be written loses only the
// memory.
void RememberSetting(const std::string& key, const std::string& value);

}  // namespace qtui
