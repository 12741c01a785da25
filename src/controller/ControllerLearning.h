#pragma once
// What a controller's messages say about its controls, for --learn-controller: the binding
// that a press, a turn of the jog wheel or a fader's travel stands for. Pure functions of the
// messages heard while the user did what the dialogue asked.
#include <optional>
#include <string>
#include <vector>

#include "controller/ControllerMap.h"
#include "platform/midi/MidiPorts.h"

using HeardMessages = std::vector<midi::MidiMessage>;

// The first press among the messages (a note-on with velocity; failing that, a controller at
// 64 or more), as a binding for a button action; none when nothing was pressed. Controllers in
// `ignore` (channel, number pairs, such as the wheel's) are passed over. A button's light is the
// note or controller it answered with (controllers light a button's LED there); the touch
// sensor has none.
std::optional<ControllerBinding> LearnButton(const HeardMessages& heard, ControllerAction action,
                                             const std::vector<ControllerBinding>& ignore = {});

// The bound button that a press among the messages plays (a note-on with velocity, or a
// controller at 64 or more, of a button's binding in `bound`); none when no press is bound.
std::optional<ControllerBinding> BoundPress(const HeardMessages& heard,
                                            const std::vector<ControllerBinding>& bound);

// The dialogue's first line: the inputs it listens to, and the virtual port always.
std::string ListeningLine(const std::vector<std::string>& inputs, const std::string& virtualPort);

// A jog wheel turned clockwise one full turn: the controller that moved the most, its
// relative encoding (64 = rest, or two's complement) and its counts per turn (negative when
// the wheel counts clockwise motion downwards). None when no relative controller moved.
std::optional<ControllerBinding> LearnWheel(const HeardMessages& heard);

// A fader moved over its travel: pitch bend, a 14-bit pair of controllers (N and N + 32), or a
// plain controller.
std::optional<ControllerBinding> LearnFader(const HeardMessages& heard, ControllerAction action,
                                            const std::vector<ControllerBinding>& ignore = {});
