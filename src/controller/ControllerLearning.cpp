/*
 * Guesses a binding from the messages heard while the user works a control. A button comes from
 * its first press, with notes preferred. A wheel comes from the busiest controller, its encoding
 * and the net sign of its counts. A fader comes from a free pitch bend or from the busiest
 * controller, paired into 14 bits when its partner was heard too. Ignore lists keep controls that
 * are already bound from being learned again. BoundPress finds which bound button a press belongs
 * to, and ListeningLine builds the status text.
 */
#include "controller/ControllerLearning.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {

int Type(const midi::MidiMessage& m) {
    // Reads the status byte; callers skip messages shorter than three bytes first.
    return m.bytes[0] & 0xF0;
}
int Channel(const midi::MidiMessage& m) {
    return (m.bytes[0] & 0x0F) + 1;
}

// Pitch bend bindings have no number and are skipped here; a Cc14 binding also claims its LSB at
// number + 32.
bool Ignored(const std::vector<ControllerBinding>& ignore, int channel, int number) {
    for (const ControllerBinding& b : ignore) {
        if (b.channel != channel || b.message == MidiMessageKind::PitchBend) continue;
        if (b.number == number) return true;
        if (b.message == MidiMessageKind::Cc14 && b.number + 32 == number) return true;
    }
    return false;
}

}  // namespace

std::optional<ControllerBinding> LearnButton(const HeardMessages& heard, ControllerAction action,
                                             const std::vector<ControllerBinding>& ignore) {
    // A note is a button for sure; a controller at 64 or more may be a wheel's count that
    // slipped in (65 is +1 in the offset encoding), so notes are looked for first.
    for (bool notes : {true, false}) {
        for (const midi::MidiMessage& m : heard) {
            if (m.size < 3) continue;
            const int type = Type(m), number = m.bytes[1], value = m.bytes[2];
            const bool press = notes ? type == 0x90 && value > 0 : type == 0xB0 && value >= 64;
            if (!press || Ignored(ignore, Channel(m), number)) continue;
            ControllerBinding b;
            b.action = action;
            b.message = notes ? MidiMessageKind::Note : MidiMessageKind::Cc;
            b.channel = Channel(m);
            b.number = number;
            // The light gets the control's own number, except JogTouch, which keeps the binding's
            // default light.
            if (action != ControllerAction::JogTouch) b.light = number;
            return b;
        }
    }
    return std::nullopt;
}

std::optional<ControllerBinding> BoundPress(const HeardMessages& heard,
                                            const std::vector<ControllerBinding>& bound) {
    for (const midi::MidiMessage& m : heard) {
        if (m.size < 3) continue;
        const int type = Type(m), number = m.bytes[1], value = m.bytes[2];
        const bool note = type == 0x90 && value > 0, cc = type == 0xB0 && value >= 64;
        if (!note && !cc) continue;
        for (const ControllerBinding& b : bound) {
            // Only button actions are looked at, so a fader on the same number never matches.
            if (!IsButtonAction(b.action) || b.channel != Channel(m) || b.number != number) continue;
            // A Note binding matches only a note press, and any other kind only a controller
            // press.
            if ((b.message == MidiMessageKind::Note) == note) return b;
        }
    }
    return std::nullopt;
}

std::string ListeningLine(const std::vector<std::string>& inputs, const std::string& virtualPort) {
    if (inputs.empty()) {
        return "Listening to: the virtual port \"" + virtualPort +
               "\" (no controller found yet: plug one in, or connect it to that port).";
    }
    std::string line = "Listening to:";
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        // Example: inputs A and B with port V give: Listening to: "A", "B" and the virtual port
        // "V".
        line += i == 0 ? " \"" : ", \"";
        line += inputs[i] + "\"";
    }
    return line + " and the virtual port \"" + virtualPort + "\".";
}

std::optional<ControllerBinding> LearnWheel(const HeardMessages& heard) {
    // Per controller: how many messages, and the values seen.
    std::map<std::pair<int, int>, std::vector<int>> values;
    for (const midi::MidiMessage& m : heard) {
        if (m.size < 3 || Type(m) != 0xB0) continue;
        values[{Channel(m), m.bytes[1]}].push_back(m.bytes[2]);
    }
    // On a tie, max_element keeps the first, so the lowest channel and then the lowest number
    // wins.
    const auto busiest = std::max_element(values.begin(), values.end(), [](auto& a, auto& b) {
        return a.second.size() < b.second.size();
    });
    if (busiest == values.end()) return std::nullopt;
    const std::vector<int>& v = busiest->second;
    // A wheel at speed sends small steps: around 64 in the offset encoding, near 0 or 128 in
    // two's complement.
    int nearMiddle = 0;
    for (int x : v) nearMiddle += (x >= 32 && x < 96) ? 1 : 0;
    // A strict majority between 32 and 95 picks offset-64. Example: values 65, 65, 66, 127 put 3
    // of 4 in range, so offset-64.
    const bool offset64 = nearMiddle * 2 > static_cast<int>(v.size());
    long counts = 0;
    // Under two's complement, values 1, 1, 127 net 1. The net count over all heard messages
    // becomes ticksPerTurn, its sign carrying the direction, and a net of zero learns nothing.
    for (int x : v) counts += offset64 ? x - 64 : (x < 64 ? x : x - 128);
    if (counts == 0) return std::nullopt;
    ControllerBinding b;
    b.action = ControllerAction::JogTurn;
    b.message = offset64 ? MidiMessageKind::CcRel64 : MidiMessageKind::CcRel2c;
    b.channel = busiest->first.first;
    b.number = busiest->first.second;
    b.ticksPerTurn = static_cast<int>(std::clamp(counts, -100000L, 100000L));
    return b;
}

std::optional<ControllerBinding> LearnFader(const HeardMessages& heard, ControllerAction action,
                                            const std::vector<ControllerBinding>& ignore) {
    std::map<std::pair<int, int>, int> seen;  // (channel, controller) -> messages
    for (const midi::MidiMessage& m : heard) {
        if (m.size < 3) continue;
        // The first pitch bend on a channel without a pitch bend binding wins at once, before any
        // controller is weighed.
        if (Type(m) == 0xE0) {
            bool taken = false;
            for (const ControllerBinding& b : ignore) {
                // Only a pitch bend binding on the same channel blocks a new one.
                taken |= b.message == MidiMessageKind::PitchBend && b.channel == Channel(m);
            }
            if (taken) continue;
            ControllerBinding b;
            b.action = action;
            b.message = MidiMessageKind::PitchBend;
            b.channel = Channel(m);
            b.number = 0;
            return b;
        }
        if (Type(m) == 0xB0 && !Ignored(ignore, Channel(m), m.bytes[1])) {
            ++seen[{Channel(m), m.bytes[1]}];
        }
    }
    // On a tie, the lowest (channel, number) wins, as in LearnWheel.
    const auto busiest = std::max_element(seen.begin(), seen.end(),
                                          [](auto& a, auto& b) { return a.second < b.second; });
    if (busiest == seen.end()) return std::nullopt;
    auto [channel, number] = busiest->first;
    ControllerBinding b;
    b.action = action;
    b.channel = channel;
    b.message = MidiMessageKind::Cc;
    b.number = number;
    // Its partner 32 apart makes a 14-bit pair; the lower one is the MSB.
    const int msb = number >= 32 ? number - 32 : number;
    // Example: the busiest is 39 on channel 1 and 7 was heard too, so the binding becomes Cc14 on
    // 7; if 39 was never heard, it stays Cc on its own number.
    if (seen.count({channel, msb}) != 0 && seen.count({channel, msb + 32}) != 0) {
        b.message = MidiMessageKind::Cc14;
        b.number = msb;
    }
    return b;
}
