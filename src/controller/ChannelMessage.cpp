/*
 * Parses raw bytes into a channel message and interprets controller values. ReadWheelMessage then
 * matches the parsed message against every binding of the mapping and collects the jog wheel's
 * touch and turn from it.
 */
#include "controller/ChannelMessage.h"

std::optional<ChannelMessage> ReadChannelMessage(const std::uint8_t* bytes, std::size_t size) {
    // Only two or three bytes with a status from 0x80 to 0xEF pass: system messages and a leading
    // data byte are refused.
    if (size < 2 || size > 3 || bytes[0] < 0x80 || bytes[0] >= 0xF0) return std::nullopt;
    for (std::size_t i = 1; i < size; ++i) {
        if (bytes[i] >= 0x80) return std::nullopt;
    }
    ChannelMessage m;
    m.type = bytes[0] & 0xF0;
    m.channel = (bytes[0] & 0x0F) + 1;
    m.data1 = bytes[1];
    m.data2 = size >= 3 ? bytes[2] : 0;
    return m;
}

bool PressesButton(MidiMessageKind kind, const ChannelMessage& m) {
    // For a Note binding, a note-off or a note-on with velocity 0 lets go. Any other kind reads
    // the value as a controller, where 64 and up presses.
    return kind == MidiMessageKind::Note ? m.type == 0x90 && m.data2 > 0 : m.data2 >= 64;
}

int RelativeCounts(MidiMessageKind kind, int value) {
    // Offset-64 counts from 64, so 65 gives +1 and 63 gives -1. Two's complement keeps 0..63 and
    // maps 64..127 to value - 128, so 127 gives -1.
    return kind == MidiMessageKind::CcRel64 ? value - 64 : (value < 64 ? value : value - 128);
}

WheelMessage ReadWheelMessage(const ControllerMap& map, const std::uint8_t* bytes,
                              std::size_t size) {
    WheelMessage out;
    const std::optional<ChannelMessage> m = ReadChannelMessage(bytes, size);
    if (!m) return out;
    // Every matching binding adds in: two JogTurn bindings on one controller sum their turns, and
    // the last matching JogTouch sets the touch.
    for (const ControllerBinding& b : map.bindings) {
        if (b.channel != m->channel || b.number != m->data1) continue;
        if (b.action == ControllerAction::JogTouch) {
            const bool note = b.message == MidiMessageKind::Note &&
                              (m->type == 0x90 || m->type == 0x80);
            const bool cc = b.message == MidiMessageKind::Cc && m->type == 0xB0;
            if (note || cc) out.touch = PressesButton(b.message, *m) ? 1 : 0;
        } else if (b.action == ControllerAction::JogTurn && m->type == 0xB0 &&
                   (b.message == MidiMessageKind::CcRel64 ||
                    b.message == MidiMessageKind::CcRel2c) &&
                   b.ticksPerTurn != 0) {
            // Example: value 66 under CcRel64 with ticksPerTurn 512 gives 2/512 of a turn. A
            // negative ticksPerTurn reverses the sign.
            out.turns += static_cast<double>(RelativeCounts(b.message, m->data2)) /
                         static_cast<double>(b.ticksPerTurn);
        }
    }
    return out;
}
