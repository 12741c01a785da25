/*
 * Computes the speed and time readouts from the player or from a given speed, and writes each
 * through SetTextIfChanged, which leaves a control alone when its text is unchanged. Static
 * LastText caches, one per readout and kept across ticks, skip formatting when the value is
 * bitwise the one last shown. FormatTimeReadouts and UpdateTimeReadouts share TimeReadoutSeconds,
 * so both give the same numbers.
 */
#include "window/Readouts.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/DeckPlayer.h"
#include "base/FloatToInt.h"
#include "deck/TargetRpm.h"
#include "platform/ui/Dialog.h"
#include "window/ControlIds.h"
#include "window/ControlSetup.h"
#include "window/DeckControls.h"

namespace {

std::string Printf(const char* format, double value) {
    char text[256];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A readout's last text and the value it was made from: a tick whose value is the one
// already shown (bit for bit, so -0.0 stays apart from 0.0) formats nothing.
template <typename Value>
class LastText {
  public:
    template <typename Format>
    const std::string& of(Value value, Format format) {
        // memcmp compares bytes, so the cache holds for any bit pattern already shown, including a
        // NaN, which never equals itself under ==.
        if (!known_ || std::memcmp(&value, &value_, sizeof value) != 0) {
            text_ = format(value);
            value_ = value;
            known_ = true;
        }
        return text_;
    }

  private:
    bool known_ = false;
    Value value_{};
    std::string text_;
};

// With Invert Pitch checked the position counts negated, e.g. 12 reads as -12.
int SignedSlider(const ui::Dialog& dialog, int sliderId) {
    const int position = dialog.sliderPosition(sliderId);
    return dialog.isChecked(IDC_INVERT_PITCH) ? -position : position;
}

}  // namespace

void SetTextIfChanged(ui::Dialog& dialog, int controlId, const std::string& text) {
    // A new text over 255 characters always differs from the truncated read-back, so it is written
    // on every call.
    const std::string current = dialog.text(controlId).substr(0, 255);
    if (current != text) dialog.setText(controlId, text);
}

// Example: 3725 gives hours 1, minutes (3725 - 3600) / 60 = 2, seconds 5, so "1:02:05".
std::string FormatTime(std::int32_t s) {
    const std::int32_t hours = s / 3600;
    const std::int32_t minutes = (s - hours * 3600) / 60;
    const std::int32_t seconds = s - hours * 3600 - minutes * 60;
    char text[64];
    std::snprintf(text, sizeof text, "%d:%02d:%02d", hours, minutes, seconds);
    return text;
}

bool UpdateSpeedReadouts(ui::Dialog& dialog) {
    float rpm = 0.0f;
    const std::int32_t rateHz = deckPlayer.rateHz();
    const float reference = deckPlayer.referenceRpm();
    // A zero rate or sample rate leaves rpm at 0 instead of dividing by zero; otherwise the
    // formula reduces to rate / sampleRate * reference, e.g. 48510 / 44100 * 45 = 49.5.
    if (rateHz != 0 && deckPlayer.sampleRate() != 0) {
        rpm = (static_cast<float>(rateHz) / static_cast<float>(deckPlayer.sampleRate()) - 1.0f) *
                  reference +
              reference;
    }
    static LastText<float> rpmText;
    static LastText<int> pitchText, finePitchText;
    const auto percent = [](int position) {
        return Printf("%.2f%% ", position * SliderPercentPerStep);
    };
    SetTextIfChanged(dialog, IDC_RPM,
                     rpmText.of(rpm, [](float value) { return Printf("%.2f rpm ", value); }));
    SetTextIfChanged(dialog, IDC_PITCH_TEXT,
                     pitchText.of(SignedSlider(dialog, IDC_PITCH), percent));
    SetTextIfChanged(dialog, IDC_FINE_PITCH_TEXT,
                     finePitchText.of(SignedSlider(dialog, IDC_FINE_PITCH), percent));
    return true;
}

bool UpdateSpeedReadouts(ui::Dialog& dialog, float recordRpm) {
    // Percent away from 45 rpm: 46.8 rpm gives (1.04 - 1) * 100 = 4.00 %.
    float percent = (recordRpm / 45.0f - 1.0f) * 100.0f;
    // A record a hair slow reads 0.00 %, as one a hair fast does: no sign flickers on it.
    if (std::fabs(percent) < 0.005f) percent = 0.0f;
    SetTextIfChanged(dialog, IDC_RPM, Printf("%.2f rpm ", recordRpm));
    SetTextIfChanged(dialog, IDC_PITCH_TEXT, Printf("%.2f%% ", percent));
    SetTextIfChanged(
        dialog, IDC_FINE_PITCH_TEXT,
        Printf("%.2f%% ", SignedSlider(dialog, IDC_FINE_PITCH) * SliderPercentPerStep));
    return true;
}

namespace {

// The whole seconds that the three time readouts show.
struct TimeSeconds {
    std::int32_t elapsed = 0, remaining = 0, total = 0;
};

// Length is scaled by 45 / targetRpm, so at 90 rpm a 180 s track lasts 90 s; elapsed and remaining
// are truncated separately, so at position 0.5055 they give 45 and 44, a second short of the total
// 90.
TimeSeconds TimeReadoutSeconds(long double targetRpm, double lengthSeconds, double position) {
    const float ratio = static_cast<float>(targetRpm / 45.0L);
    const float length = static_cast<float>(lengthSeconds / ratio);
    const float pos = static_cast<float>(position);
    return TimeSeconds{TruncateToInt32(pos * length), TruncateToInt32((1.0f - pos) * length),
                       TruncateToInt32(length)};
}

// E.g. 90 seconds reads "-0:01:30" as remaining and "[0:01:30]" as total.
std::string RemainingText(std::int32_t s) {
    return "-" + FormatTime(s);
}
std::string TotalText(std::int32_t s) {
    return "[" + FormatTime(s) + "]";
}

}  // namespace

TimeTexts FormatTimeReadouts(long double targetRpm, double lengthSeconds, double position) {
    const TimeSeconds t = TimeReadoutSeconds(targetRpm, lengthSeconds, position);
    return TimeTexts{FormatTime(t.elapsed), RemainingText(t.remaining), TotalText(t.total)};
}

bool UpdateTimeReadouts(ui::Dialog& dialog) {
    return UpdateTimeReadouts(dialog, TargetRpm(ReadPitchControls(dialog)));
}

bool UpdateTimeReadouts(ui::Dialog& dialog, long double targetRpm) {
    const TimeSeconds t =
        TimeReadoutSeconds(targetRpm, deckPlayer.lengthSeconds(), deckPlayer.position());
    // Keyed on whole seconds, so the ticks within one second format nothing new.
    static LastText<std::int32_t> elapsed, remaining, total;
    SetTextIfChanged(dialog, IDC_TIME_ELAPSED, elapsed.of(t.elapsed, FormatTime));
    SetTextIfChanged(dialog, IDC_TIME_REMAINING, remaining.of(t.remaining, RemainingText));
    SetTextIfChanged(dialog, IDC_TIME_TOTAL, total.of(t.total, TotalText));
    return true;
}
