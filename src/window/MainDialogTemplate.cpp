/*
 * Describes the main dialog's layout as data: the caption, a 441 by 309 area, and one ControlSpec
 * per control with its id, kind, style bits, text and rectangle. Row fills the common fields, and
 * Picture adds a bitmap's id and pixel size. The named style sets bundle the flags that several
 * controls share. Some controls share a rectangle and depend on visibility set at run time: the
 * progress bar with the three time readouts, and Pick Up with Replace, which starts hidden.
 */
#include "window/MainDialogTemplate.h"

#include "window/ControlIds.h"

namespace {

using ui::ControlKind;

ui::ControlSpec Row(int id, ControlKind kind, unsigned style, const char* text, int x, int y,
                    int width, int height) {
    return ui::ControlSpec{id, kind, style, text, x, y, width, height};
}

// The bitmap's own size is given apart from the control's rectangle, for example the 640 by 480
// face in a 427 by 295 box.
ui::ControlSpec Picture(int id, int bitmapId, int bitmapWidth, int bitmapHeight, int x, int y,
                        int width, int height) {
    ui::ControlSpec s = Row(id, ControlKind::Picture, ui::StyleNone, "", x, y, width, height);
    s.bitmapId = bitmapId;
    s.bitmapWidth = bitmapWidth;
    s.bitmapHeight = bitmapHeight;
    return s;
}

}  // namespace

ui::DialogTemplate MainDialogTemplate() {
    using namespace ui;
    // Sorted lists mean addString returns a sorted position, which FillDeviceList and
    // FillCodecList use to attach item data.
    constexpr unsigned List = StyleSorted | StyleVScroll;
    constexpr unsigned Readout = StyleCentre | StyleGroup;
    constexpr unsigned Label = StyleRight | StyleGroup;
    // Vertical sliders with marks on both sides; their ranges are set at run time by SetPitchRange
    // and InitPitchControls.
    constexpr unsigned Pitch = StyleVertical | StyleBothMarks | StyleNoTicks;
    // Check boxes drawn as buttons that keep their checked state; the multi-line flag lets texts
    // with "\n" span several lines.
    constexpr unsigned Toggle = StylePushLike | StyleMultiLine;
    // Hidden group boxes that only set group boundaries, around the channel radios and around the
    // range radios.
    constexpr unsigned Grouping = StyleGroup | StyleHidden;

    DialogTemplate t;
    t.caption = "REZO77";
    t.width = 441;
    t.height = 309;
    t.controls = {
        Picture(IDC_BACKGROUND, IDB_FACE, 640, 480, 7, 7, 427, 295),
        Picture(IDC_PLATTER, IDB_PLATTER, 460, 460, 14, 13, 308, 283),
        Row(IDC_DEVICE, ControlKind::ComboList, List, "", 325, 15, 104, 47),
        Row(IDC_CODEC, ControlKind::ComboList, List, "", 325, 34, 104, 47),
        Row(IDC_STEREO, ControlKind::RadioButton, StyleNone, "Stereo", 325, 53, 39, 10),
        Row(IDC_LEFT, ControlKind::RadioButton, StyleNone, "Left", 364, 53, 31, 10),
        Row(IDC_RIGHT, ControlKind::RadioButton, StyleNone, "Right", 394, 53, 35, 10),
        Row(IDC_CHANNEL_GROUP, ControlKind::GroupBox, Grouping, "", 324, 52, 106, 12),
        Row(IDC_PROGRESS, ControlKind::ProgressBar, StyleSmooth, "", 325, 91, 104, 10),
        Row(IDC_TIME_ELAPSED, ControlKind::StaticText, Readout, "Time Elapsed", 325, 91, 35, 10),
        Row(IDC_TIME_REMAINING, ControlKind::StaticText, Readout, "Time Remaining", 360, 91, 34,
            10),
        Row(IDC_TIME_TOTAL, ControlKind::StaticText, Readout, "Time", 394, 91, 35, 10),
        Row(IDC_REVERSE_PLAY, ControlKind::CheckBox, Toggle, "Reverse\nPlay", 325, 107, 40, 26),
        Row(IDC_JOG, ControlKind::CheckBox, StylePushLike, "Jog", 372, 107, 25, 26),
        Row(IDC_INVERT_PITCH, ControlKind::CheckBox, Toggle, "Invert\nPitch\nControl", 404, 107, 25,
            26),
        Row(IDC_RPM, ControlKind::StaticText, Label, "RPM", 325, 147, 40, 10),
        Row(IDC_PITCH_TEXT, ControlKind::StaticText, Label, "Pitch Adjust", 372, 147, 25, 10),
        Row(IDC_PITCH, ControlKind::Slider, Pitch, "", 381, 163, 16, 103),
        Row(IDC_FINE_PITCH_TEXT, ControlKind::StaticText, Label, "Fine Pitch Adjust", 404, 147, 25,
            10),
        Row(IDC_FINE_PITCH, ControlKind::Slider, Pitch, "", 413, 163, 16, 103),
        Row(IDC_START, ControlKind::PushButton, StyleNone, "Start", 17, 267, 40, 26),
        Row(IDC_PICK_UP, ControlKind::PushButton, StyleNone, "Pick Up", 277, 267, 40, 26),
        Row(IDC_REPLACE, ControlKind::PushButton, StyleHidden, "Replace", 277, 267, 40, 26),
        Row(IDC_NUDGE, ControlKind::PushButton, StyleNone, "Nudge", 325, 163, 40, 26),
        Row(IDC_TWIST, ControlKind::PushButton, StyleNone, "Twist", 325, 195, 40, 26),
        Row(IDC_SET_CUE, ControlKind::PushButton, StyleNone, "Set Cue", 325, 235, 40, 26),
        Row(IDC_CUE, ControlKind::PushButton, StyleNone, "Cue", 325, 267, 40, 26),
        Row(IDC_RANGE_8, ControlKind::RadioButton, StyleNone, "8%", 372, 272, 25, 11),
        Row(IDC_RANGE_20, ControlKind::RadioButton, StyleNone, "20%", 372, 283, 25, 10),
        Row(IDC_RANGE_GROUP, ControlKind::GroupBox, Grouping, "", 371, 271, 27, 23),
        Row(IDC_QUARTZ_LOCK, ControlKind::CheckBox, Toggle, "Quartz\nLock", 404, 272, 25, 21),
        Row(IDC_BEAT, ControlKind::PushButton, StyleNone, "Beat", 372, 75, 57, 10),
        Row(IDC_BPM, ControlKind::StaticText, Label, "0.0 bpm ", 325, 75, 40, 10),
    };
    return t;
}
