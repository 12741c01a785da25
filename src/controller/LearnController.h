#pragma once
// rezo77 --learn-controller MAPFILE: a short dialogue on the terminal that asks the user to
// touch and turn the jog wheel, press a button for each of the deck's buttons and move the
// pitch faders, and writes the mapping file for the controller at hand. Enter skips a step.
#include <string>

// Returns the exit code: 0 when the file was written, 1 when no MIDI system could be opened,
// 2 when the file cannot be written.
int LearnController(const std::string& path);
