#pragma once
// rezo77 --learn-controller MAPFILE: a short dialogue on the terminal that asks the user to
// touch and turn the jog wheel, press a button for each of the deck's buttons and move the
// pitch faders, and writes the mapping file for the controller at hand. Enter skips a step.
#include <string>

// MAPFILE must not exist: it is made new, whole, at the dialogue's end. Returns the exit code:
// 0 when the file was written; 1 when no MIDI system could be opened, when nothing was learnt,
// or when the dialogue ended early (end of input, a close signal), nothing written then; 2 when
// MAPFILE exists or cannot be written.
int LearnController(const std::string& path);
