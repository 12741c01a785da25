#pragma once
// The instance number of this copy of the program and its two temporary files.
#include <cstdint>
#include <string>

extern std::uint32_t instanceNumber;
extern std::string forwardTempPath;   // the track's PCM, forwards
extern std::string reversedTempPath;  // the same frames in reverse order

// Longest temporary path the program uses.
constexpr std::size_t MaxTempPathLength = 255;

// Takes the lowest instance number that no running copy holds (held until the process
// ends), names the two temporary files after it in the temporary folder, removes the files
// that copies no longer running left there, and writes the names to the debug output.
// Returns the number. Called once, at start-up.
std::uint32_t BuildTempPaths();
