// The formats' facts, the shift register both ways, and the position table over each whole
// pressing.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "timecode/PositionTable.h"
#include "timecode/ShiftRegister.h"
#include "timecode/TimecodeFormat.h"

namespace {

using timecode::FindTimecodeFormat;
using timecode::PositionTable;
using timecode::ShiftRegister;
using timecode::TimecodeFormat;
using timecode::TimecodeFormats;

TEST(TimecodeFormat, EachNameFindsItsFormat) {
    const char* names[] = {"serato_2a", "serato_2b", "serato_cd", "traktor_a", "traktor_b"};
    ASSERT_EQ(TimecodeFormats().size(), std::size(names));
    for (const char* name : names) {
        const TimecodeFormat* f = FindTimecodeFormat(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(f->name, name);
        EXPECT_LE(f->readableCycles, f->lengthCycles) << name;
        EXPECT_LT(f->seed, 1u << f->bits) << name;
        EXPECT_LT(f->taps, 1u << f->bits) << name;
    }
    for (const char* bad : {"", "serato", "SERATO_2A", "traktor_c", "serato_2a "}) {
        EXPECT_EQ(FindTimecodeFormat(bad), nullptr) << '"' << bad << '"';
    }
}

TEST(ShiftRegister, BackwardUndoesForwardOverTheRegister) {
    std::mt19937 random(5);
    for (const TimecodeFormat& f : TimecodeFormats()) {
        const ShiftRegister reg(f);
        std::uniform_int_distribution<std::uint32_t> any(0, reg.mask());
        for (int i = 0; i < 20000; ++i) {
            const std::uint32_t c = any(random);
            ASSERT_EQ(reg.backward(reg.forward(c)), c) << f.name << " " << c;
            ASSERT_EQ(reg.forward(reg.backward(c)), c) << f.name << " " << c;
            ASSERT_LE(reg.forward(c), reg.mask());
        }
    }
}

TEST(ShiftRegister, ForwardShiftsTheNewBitInAtTheTop) {
    for (const TimecodeFormat& f : TimecodeFormats()) {
        const ShiftRegister reg(f);
        std::uint32_t c = f.seed;
        for (int i = 0; i < 1000; ++i) {
            const std::uint32_t next = reg.forward(c);
            // The older bits move one place down; the top one is new.
            ASSERT_EQ(next & (reg.mask() >> 1), c >> 1) << f.name;
            ASSERT_EQ(ShiftRegister::oldestBit(next), (c >> 1) & 1u) << f.name;
            c = next;
        }
    }
}

// Every cycle of every pressing has a value of its own, and the table finds each one at its
// cycle; values beyond the pressing are not found.
TEST(PositionTable, FindsEveryCycleOfEveryPressing) {
    for (const TimecodeFormat& f : TimecodeFormats()) {
        const PositionTable table(f);
        const ShiftRegister reg(f);
        std::uint32_t c = f.seed;
        for (std::uint32_t i = 0; i < f.lengthCycles; ++i) {
            const std::optional<std::uint32_t> at = table.find(c);
            ASSERT_TRUE(at.has_value()) << f.name << " cycle " << i;
            ASSERT_EQ(*at, i) << f.name;
            c = reg.forward(c);
        }
        for (int i = 0; i < 1000; ++i) {
            ASSERT_FALSE(table.find(c).has_value()) << f.name << " past the end +" << i;
            c = reg.forward(c);
        }
        std::uint32_t before = reg.backward(f.seed);
        for (int i = 0; i < 1000; ++i) {
            ASSERT_FALSE(table.find(before).has_value()) << f.name << " before the start";
            before = reg.backward(before);
        }
        // About four bytes a cycle, and a group index.
        EXPECT_LT(table.bytes(), 4u * f.lengthCycles + (4u << 21)) << f.name;
    }
}

}  // namespace
