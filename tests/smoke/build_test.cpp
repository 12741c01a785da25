/*
 * Checks that a DebugCapture gathers every OutputDebugText call's text, joined in call order.
 */
#include <gtest/gtest.h>

#include "platform/sys/DebugOutput.h"

TEST(DebugOutput, CaptureSeesEveryTextInOrder) {
    sys::DebugCapture capture;
    sys::OutputDebugText("Using temporary files:\n");
    sys::OutputDebugText("a");
    EXPECT_EQ(capture.text(), "Using temporary files:\na");
}
