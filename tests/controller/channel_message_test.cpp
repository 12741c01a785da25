// What the jog wheel's feed hears of a message, read as the controller reads it: the touch
// sensor's press and release (note or controller), the turn of a relative controller in turns,
// and nothing of any other message.
#include <gtest/gtest.h>

#include <vector>

#include "controller/ChannelMessage.h"

namespace {

ControllerMap Wheel() {
    const ControllerMapResult r = ParseControllerMap(
        "jog_touch note 1 0x36\n"
        "jog_turn cc-rel64 1 0x21 ticks=360\n"
        "jog_turn cc-rel2c 2 0x22 ticks=100\n"
        "start note 1 0x0b\n");
    EXPECT_TRUE(r.ok) << r.error;
    return r.map;
}

TEST(WheelMessage, TouchesAndTurnsAreReadOthersAreNot) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        int touch;
        double turns;
    };
    const ControllerMap map = Wheel();
    for (const Case& c : {Case{{0x90, 0x36, 0x7f}, 1, 0.0}, Case{{0x90, 0x36, 0x00}, 0, 0.0},
                          Case{{0x80, 0x36, 0x40}, 0, 0.0}, Case{{0xb0, 0x21, 0x46}, -1, 6.0 / 360},
                          Case{{0xb0, 0x21, 0x3a}, -1, -6.0 / 360},
                          Case{{0xb1, 0x22, 0x7e}, -1, -2.0 / 100},
                          Case{{0xb1, 0x22, 0x03}, -1, 3.0 / 100},
                          Case{{0x91, 0x36, 0x7f}, -1, 0.0},  // another channel
                          Case{{0x90, 0x0b, 0x7f}, -1, 0.0},  // a button
                          Case{{0x90, 0x36, 0x80}, -1, 0.0},  // a data byte out of range
                          Case{{0xf8}, -1, 0.0}, Case{{0xb0, 0x21}, -1, -64.0 / 360}}) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        const WheelMessage w = ReadWheelMessage(map, c.bytes.data(), c.bytes.size());
        EXPECT_EQ(w.touch, c.touch);
        EXPECT_DOUBLE_EQ(w.turns, c.turns);
    }
}

}  // namespace
