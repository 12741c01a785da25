#include "deck/TargetRpm.h"

#include "window/ControlIds.h"
#include "window/ControlSetup.h"
#include "deck/Platter.h"
#include "platform/ui/Dialog.h"

namespace {
constexpr float Percent = 0.01f;
}  // namespace

long double TargetRpm(const ui::Dialog& dialog) {
    if (dialog.isChecked(IDC_QUARTZ_LOCK)) return 45.0L;
    const bool invert = dialog.isChecked(IDC_INVERT_PITCH);
    long double p = dialog.sliderPosition(IDC_PITCH);
    if (invert) p = -p;
    const float coarse =
        static_cast<float>(p * SliderPercentPerStep * Percent * NominalRpm + NominalRpm);
    long double f = dialog.sliderPosition(IDC_FINE_PITCH);
    if (invert) f = -f;
    return f * SliderPercentPerStep * Percent * NominalRpm + coarse;
}
