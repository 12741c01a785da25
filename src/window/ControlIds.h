#pragma once
// The identifiers of dialog 101's controls, and of the hot keys that belong to no control.
#include "base/ResourceIds.h"

constexpr int IDC_BACKGROUND = -1;
constexpr int IDC_CODEC = 1003;
constexpr int IDC_PROGRESS = 1004;
constexpr int IDC_DEVICE = 1005;
constexpr int IDC_RPM = 1006;
constexpr int IDC_PITCH = 1007;
constexpr int IDC_FINE_PITCH = 1008;
constexpr int IDC_PITCH_TEXT = 1009;
constexpr int IDC_FINE_PITCH_TEXT = 1010;
constexpr int IDC_PLATTER = 1011;
constexpr int IDC_START = 1012;
constexpr int IDC_NUDGE = 1013;
constexpr int IDC_TWIST = 1014;
constexpr int IDC_PICK_UP = 1015;
constexpr int IDC_RANGE_8 = 1017;
constexpr int IDC_RANGE_20 = 1018;
constexpr int IDC_RANGE_GROUP = 1019;
constexpr int IDC_STEREO = 1020;
constexpr int IDC_LEFT = 1021;
constexpr int IDC_RIGHT = 1022;
constexpr int IDC_CHANNEL_GROUP = 1023;
constexpr int IDC_REPLACE = 1024;
constexpr int IDC_SET_CUE = 1025;
constexpr int IDC_CUE = 1026;
constexpr int IDC_JOG = 1035;
constexpr int IDC_TIME_ELAPSED = 1036;
constexpr int IDC_TIME_REMAINING = 1037;
constexpr int IDC_TIME_TOTAL = 1038;
constexpr int IDC_REVERSE_PLAY = 1039;
constexpr int IDC_INVERT_PITCH = 1040;
constexpr int IDC_QUARTZ_LOCK = 1041;
constexpr int IDC_BEAT = 1042;
constexpr int IDC_BPM = 1044;

// Hot keys of no control.
constexpr int HK_DOWN = 1027;
constexpr int HK_UP = 1028;
constexpr int HK_SHIFT_DOWN = 1029;
constexpr int HK_SHIFT_UP = 1030;
constexpr int HK_CTRL_SHIFT_S = 1031;
constexpr int HK_SHIFT_TAB = 1043;
// Ctrl+T, reserved only under timecode: the next timecode mode.
constexpr int HK_TIMECODE_MODE = 1100;

// Resources.
constexpr int IDD_MAIN = 101;
