/*
 * Formats the deck's speed, pitch and time readouts and writes them into the dialog, changing a
 * control only when its text differs. Speed comes from the player's rate, and pitch comes from
 * slider positions signed by Invert Pitch Control. Times are rescaled by the target rpm against
 * 45.
 */
#include "app/Readouts.h"

#include <cstdio>

#include "app/ControlIds.h"
#include "app/ControlSetup.h"
#include "audio/DeckPlayer.h"
#include "deck/FloatToInt.h"
#include "deck/TargetRpm.h"
#include "platform/ui/Dialog.h"

namespace {

std::string Printf(const char* format, double value) {
    char text[256];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

int SignedSlider(const ui::Dialog& dialog, int sliderId) {
    const int position = dialog.sliderPosition(sliderId);
    return dialog.isChecked(IDC_INVERT_PITCH) ? -position : position;
}

}  // namespace

void SetTextIfChanged(ui::Dialog& dialog, int controlId, const std::string& text) {
    // Compares at most the first 255 characters of the current text, so a new text longer than
    // that is always written.
    const std::string current = dialog.text(controlId).substr(0, 255);
    if (current != text) dialog.setText(controlId, text);
}

// Splits whole seconds into h:mm:ss; for example, 3725 gives 1:02:05.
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
    if (rateHz != 0 && deckPlayer.sampleRate() != 0) {
        // The rpm scales the reference by the rate's ratio to the file's rate. For example, 48510
        // Hz on a 44100 Hz file with reference 45 gives (1.1-1)*45+45 = 49.50 rpm. A rate of 0
        // shows 0.00 rpm.
        rpm = (static_cast<float>(rateHz) / static_cast<float>(deckPlayer.sampleRate()) - 1.0f) *
                  reference +
              reference;
    }
    SetTextIfChanged(dialog, IDC_RPM, Printf("%.2f rpm ", rpm));
    SetTextIfChanged(dialog, IDC_PITCH_TEXT,
                     Printf("%.2f%% ", SignedSlider(dialog, IDC_PITCH) * SliderPercentPerStep));
    SetTextIfChanged(
        dialog, IDC_FINE_PITCH_TEXT,
        Printf("%.2f%% ", SignedSlider(dialog, IDC_FINE_PITCH) * SliderPercentPerStep));
    return true;
}

TimeTexts FormatTimeReadouts(long double targetRpm, double lengthSeconds, double position) {
    // Length is stretched by 45 over the target rpm. For example, a 180 s track at 33.33 rpm
    // (ratio about 0.7407) shows a total of [0:04:03]; elapsed and remaining are fractions of
    // that.
    const float ratio = static_cast<float>(targetRpm / 45.0L);
    const float length = static_cast<float>(lengthSeconds / ratio);
    const float pos = static_cast<float>(position);
    return TimeTexts{FormatTime(TruncateToInt32(pos * length)),
                     "-" + FormatTime(TruncateToInt32((1.0f - pos) * length)),
                     "[" + FormatTime(TruncateToInt32(length)) + "]"};
}

bool UpdateTimeReadouts(ui::Dialog& dialog) {
    const TimeTexts texts =
        FormatTimeReadouts(TargetRpm(dialog), deckPlayer.lengthSeconds(), deckPlayer.position());
    SetTextIfChanged(dialog, IDC_TIME_ELAPSED, texts.elapsed);
    SetTextIfChanged(dialog, IDC_TIME_REMAINING, texts.remaining);
    SetTextIfChanged(dialog, IDC_TIME_TOTAL, texts.total);
    return true;
}
