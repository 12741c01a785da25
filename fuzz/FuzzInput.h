#pragma once
// The fuzzers hand their input to code that reads files: each input is written to one
// scratch file of this process; it and the PCM scratch file go when the process ends. Message boxes
// and debug lines are swallowed so that a run stays quiet.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Writes the input to the scratch file and returns its path.
const std::string& WriteInput(const std::uint8_t* data, std::size_t size);

// The scratch path the conversion fuzzers write their PCM to (the converter replaces its own
// old file there; a device at the path it refuses, so that would test nothing).
const std::string& PcmPath();

// Drops every message box and debug line (installs the handlers on the first call, then
// forgets what the previous input wrote).
void Silence();

}  // namespace fuzz
