#pragma once
// A MIDI channel message as the mapping reads it: its type (the status byte's high nibble),
// channel 1..16 and data bytes. Anything else (system messages, a data byte with its top bit
// set, a message of the wrong length) is no channel message.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "controller/ControllerMap.h"

struct ChannelMessage {
    int type = 0;  // 0x80 note-off, 0x90 note-on, 0xB0 controller, 0xE0 pitch bend, ...
    int channel = 1;
    int data1 = 0;
    int data2 = 0;  // 0 for a two-byte message
};

std::optional<ChannelMessage> ReadChannelMessage(const std::uint8_t* bytes, std::size_t size);

// Whether a button's message presses it (true) or lets it go: note-on with velocity above 0,
// or a controller at 64 and above.
bool PressesButton(MidiMessageKind kind, const ChannelMessage& m);

// The counts a relative controller's value turns by (0: no motion).
int RelativeCounts(MidiMessageKind kind, int value);

// The jog wheel's part of a message, for whoever follows the wheel between the ticks.
struct WheelMessage {
    int touch = -1;  // -1: not the touch sensor; 0 let go; 1 pressed
    double turns = 0.0;  // clockwise positive
};
WheelMessage ReadWheelMessage(const ControllerMap& map, const std::uint8_t* bytes,
                              std::size_t size);
