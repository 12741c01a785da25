// The control model's controls: texts, visibility, check boxes and radio groups, sliders,
// lists and the progress bar, and the user's presses and choices on them. UI thread only.
#include <algorithm>

#include "platform/ui/ControlRules.h"
#include "platform/ui/Dialog.h"

namespace ui {

std::string Dialog::text(int id) const {
    return hasControl(id) ? control(id).text : std::string();
}

void Dialog::setText(int id, const std::string& text) {
    // An unknown id is ignored here and in every setter below, and each getter returns its neutral
    // value instead.
    if (!hasControl(id)) return;
    Control& c = control(id);
    // Setting the same text again sends no change notice to the front end.
    if (c.text == text) return;
    c.text = text;
    changed(id);
}

void Dialog::showControl(int id, bool on) {
    if (!hasControl(id)) return;
    Control& c = control(id);
    if (c.visible == on) return;
    c.visible = on;
    // A hidden control also drops any hold and any press not yet polled, so it can never poll as
    // pushed.
    if (!on) letGo(c);
    changed(id);
}

void Dialog::enableControl(int id, bool on) {
    if (!hasControl(id)) return;
    Control& c = control(id);
    if (c.enabled == on) return;
    c.enabled = on;
    if (!on) letGo(c);
    changed(id);
}

bool Dialog::isPushed(int id) const {
    if (!hasControl(id)) return false;
    const Control& c = control(id);
    // True while held over it, and also until the next endPoll after a press that was already
    // released.
    return c.pushed || c.pushedSincePoll;
}

bool Dialog::isHeld(int id) const {
    return hasControl(id) && control(id).held;
}

// A control the user can no longer reach lets go of the mouse, and a press it had not yet

// been polled for is void.
void Dialog::letGo(Control& c) {
    c.held = false;
    c.pushed = false;
    c.pushedSincePoll = false;
}

bool Dialog::isChecked(int id) const {
    return hasControl(id) && control(id).checked;
}

void Dialog::setChecked(int id, bool on) {
    if (!hasControl(id)) return;
    Control& c = control(id);
    if (c.checked == on) return;
    c.checked = on;
    changed(id);
}

void Dialog::setFont(int id, FontId font) {
    if (!hasControl(id)) return;
    control(id).font = font;
    // Unlike the other setters there is no equality check, so the front end is told even when the
    // font is unchanged.
    changed(id);
}

int Dialog::sliderPosition(int id) const {
    return hasControl(id) ? control(id).position : 0;
}

void Dialog::setSliderRange(int id, int min, int max) {
    if (!hasControl(id)) return;
    Control& c = control(id);
    // An inverted range collapses onto min: (10, 5) becomes 10..10 and the position is clamped to
    // 10.
    if (max < min) max = min;
    c.rangeMin = min;
    c.rangeMax = max;
    c.position = std::clamp(c.position, min, max);
    changed(id);
}

void Dialog::setSliderPosition(int id, int position) {
    if (!hasControl(id)) return;
    Control& c = control(id);
    // Out-of-range positions are clamped, not refused: 150 in 0..100 becomes 100.
    c.position = std::clamp(position, c.rangeMin, c.rangeMax);
    changed(id);
}

int Dialog::addString(int id, const std::string& text) {
    if (!hasControl(id)) return -1;
    Control& c = control(id);
    std::size_t index = c.items.size();
    if ((c.row.style & StyleSorted) != 0) {
        // After any equal entries, before the first greater one.
        index = 0;
        while (index < c.items.size() && CompareNoCase(c.items[index].text, text) <= 0) ++index;
    }
    // Unsorted lists append. In a sorted list of "a", "B", "c", adding "b" passes "a" and the
    // equal "B" and stops at "c", landing at index 2.
    c.items.insert(c.items.begin() + static_cast<std::ptrdiff_t>(index), ListItem{text, 0});
    // The selection stays on its item when the insertion moves it.
    if (c.selection >= static_cast<int>(index)) ++c.selection;
    changed(id);
    return static_cast<int>(index);
}

void Dialog::setItemData(int id, int index, std::uintptr_t data) {
    if (!hasControl(id)) return;
    Control& c = control(id);
    // A bad index is ignored silently.
    if (index < 0 || index >= static_cast<int>(c.items.size())) return;
    c.items[static_cast<std::size_t>(index)].data = data;
}

std::uintptr_t Dialog::itemData(int id, int index) const {
    if (!hasControl(id)) return 0;
    const Control& c = control(id);
    if (index < 0 || index >= static_cast<int>(c.items.size())) return 0;
    return c.items[static_cast<std::size_t>(index)].data;
}

void Dialog::setCurSel(int id, int index) {
    if (!hasControl(id)) return;
    Control& c = control(id);
    // A bad index clears both the selection and the shown text instead of being ignored.
    if (index < 0 || index >= static_cast<int>(c.items.size())) index = -1;
    c.selection = index;
    // A drop-down list shows the selected entry as its text.
    c.text = index < 0 ? std::string() : c.items[static_cast<std::size_t>(index)].text;
    changed(id);
}

int Dialog::curSel(int id) const {
    return hasControl(id) ? control(id).selection : -1;
}

int Dialog::itemCount(int id) const {
    return hasControl(id) ? static_cast<int>(control(id).items.size()) : 0;
}

void Dialog::setProgressRange(int id, int min, int max) {
    // A progress bar keeps its range and position in the same fields as a slider and follows the
    // same clamping.
    setSliderRange(id, min, max);
}

void Dialog::setProgressPosition(int id, int position) {
    setSliderPosition(id, position);
}

void Dialog::pressButton(int id) {
    if (!hasControl(id)) return;
    Control& c = control(id);
    // Only visible, enabled buttons respond, and a press while already held is ignored so the
    // existing latch stands.
    if (!IsButtonKind(c.row.kind) || !Usable(c) || c.held) return;
    c.held = true;
    c.pushed = true;
    c.pushedSincePoll = true;
    changed(id);
}

void Dialog::moveOverHeldButton(int id, bool overIt) {
    if (!hasControl(id)) return;
    Control& c = control(id);
    if (!c.held || c.pushed == overIt) return;
    c.pushed = overIt;
    // Coming back over the button latches again, so a return shorter than a tick is still polled
    // as down.
    if (overIt) c.pushedSincePoll = true;
    changed(id);
}

void Dialog::releaseButton(int id, bool overIt) {
    if (!hasControl(id)) return;
    Control& c = control(id);
    // A release with no matching press does nothing.
    if (!c.held) return;
    c.held = false;
    c.pushed = false;
    // Toggling and the Command happen only when released over the button while it is still usable;
    // otherwise the button merely comes up.
    if (overIt && Usable(c)) {
        if (c.row.kind == ControlKind::CheckBox) {
            c.checked = !c.checked;
        } else if (c.row.kind == ControlKind::RadioButton) {
            // An automatic radio clears the other radios of its group: the controls from the
            // nearest group start at or before it up to the next group start.
            const auto self = std::find(order_.begin(), order_.end(), id);
            auto first = self;
            // Walks back to the nearest group start. With order 10 (group), 11, 12, 20 (group),
            // releasing 12 scans 10, 11 and 12 and stops at 20.
            while (first != order_.begin() && (control(*first).row.style & StyleGroup) == 0) {
                --first;
            }
            for (auto it = first; it != order_.end(); ++it) {
                if (it != first && (control(*it).row.style & StyleGroup) != 0) break;
                Control& other = control(*it);
                if (*it != id && other.row.kind == ControlKind::RadioButton && other.checked) {
                    other.checked = false;
                    changed(*it);
                }
            }
            c.checked = true;
        }
    }
    // Sent even without a click, so the front end redraws the button as up.
    changed(id);
    // The Command goes out after the checked states are updated, so the procedure reads the new
    // state.
    if (overIt && Usable(c)) send(Message{MessageKind::Command, id, NotifyClicked, {}});
}

void Dialog::click(int id) {
    // A click is skipped while the mouse holds the button; for push buttons the press latch makes
    // the click visible at the next poll.
    if (!hasControl(id) || control(id).held) return;
    pressButton(id);
    releaseButton(id, true);
}

void Dialog::userSetSlider(int id, int position) {
    if (!hasControl(id)) return;
    const Control& c = control(id);
    // Only user moves are gated on kind and usability; setSliderPosition itself accepts any
    // control.
    if (c.row.kind != ControlKind::Slider || !Usable(c)) return;
    setSliderPosition(id, position);
}

void Dialog::userSelect(int id, int index) {
    if (!hasControl(id)) return;
    const Control& c = control(id);
    if (c.row.kind != ControlKind::ComboList || !Usable(c)) return;
    // Unlike setCurSel, a bad index here is ignored and sends no Command.
    if (index < 0 || index >= static_cast<int>(c.items.size())) return;
    setCurSel(id, index);
    send(Message{MessageKind::Command, id, NotifySelChange, {}});
}

void Dialog::userNotify(int id, int code) {
    // No kind check: any usable control can send any notification code.
    if (!hasControl(id) || !Usable(control(id))) return;
    send(Message{MessageKind::Command, id, code, {}});
}

}  // namespace ui
