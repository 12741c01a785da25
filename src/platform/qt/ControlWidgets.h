#pragma once
// How each kind of control shows on the window: one row per kind, the widget made for it and
// how it follows the control model. UI thread only.
#include <QRect>
#include <QWidget>
#include <vector>

#include "platform/ui/Dialog.h"

namespace qtui {

class PictureView;

// A control's rectangle in the window's client pixels: dialog units × 1.5 across and
// × 1.625 down, each rounded on its own; a picture takes its bitmap's natural size, and a
// drop-down list the height of its closed box.
QRect PixelRect(const ui::ControlSpec& row);
// The window's client size for a template.
QSize ClientSize(const ui::DialogTemplate& tmpl);

// What making a widget needs of the window: its parent (which also filters the events of the
// widgets that take clicks), the model the user's input goes to, and the list of pictures the
// window repaints.
struct WidgetHome {
    QWidget* window;
    ui::Dialog& dialog;
    std::vector<PictureView*>& pictures;
};

// The widget of a control of the template, not yet in step with the model.
QWidget* MakeControlWidget(const WidgetHome& home, const ui::ControlSpec& row);
// Brings the widget of control `c` in step with it: text, state, font, enabled and visible.
void SyncControlWidget(QWidget* w, const ui::Control& c);

}  // namespace qtui
