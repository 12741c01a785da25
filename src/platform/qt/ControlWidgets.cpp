/*
 * Builds and updates the Qt widget for each dialog control from its template row and its model
 * state. A table gives each control kind a make function and a sync function. The make function
 * creates the widget under the window and wires user actions back to the dialog. The sync function
 * copies model values onto the widget. SyncControlWidget blocks the widget's signals while it
 * syncs, applies the kind's sync, then sets the font, enabled and hidden state common to every
 * kind. Dialog units become pixels through the PixelsPerUnit factors.
 */
#include "platform/qt/ControlWidgets.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <cmath>

#include "platform/gfx/Pictures.h"
#include "platform/qt/DialogFonts.h"
#include "platform/qt/ListControl.h"
#include "platform/qt/PictureView.h"

namespace qtui {

namespace {

// The closed box of a drop-down list; its template height includes the dropped list.
constexpr int ClosedListHeightUnits = 13;

// Rounds to the nearest pixel: at 1.5 pixels per unit, 13 units give 19.5, which rounds to 20.
int UnitsToX(int units) {
    return static_cast<int>(std::lround(units * ui::PixelsPerUnitX));
}
int UnitsToY(int units) {
    return static_cast<int>(std::lround(units * ui::PixelsPerUnitY));
}

// ---- pictures ----------------------------------------------------------------------------

QWidget* MakePicture(const WidgetHome& home, const ui::ControlSpec& row) {
    const QRect r = PixelRect(row);
    // Sized from PixelRect, so a picture control takes its bitmap's own size when one is known.
    auto* view = new PictureView(row.id, row.bitmapId, r.width(), r.height(), home.window);
    home.pictures.push_back(view);
    return view;
}

void SyncPicture(QWidget*, const ui::Control&) {}  // painted from the control pictures

// ---- drop-down lists ---------------------------------------------------------------------

QWidget* MakeList(const WidgetHome& home, const ui::ControlSpec& row) {
    const int id = row.id;
    ui::Dialog& dialog = home.dialog;
    auto* list =
        new ListControl([&dialog, id](int code) { dialog.userNotify(id, code); }, home.window);
    list->setFocusPolicy(Qt::ClickFocus);
    // Allows about one visible item per 16 pixels of template height less 4, and at least one: a
    // height of 100 pixels gives (100-4)/16 = 6 items.
    list->setMaxVisibleItems(std::max(1, (UnitsToY(row.height) - 4) / 16));
    QObject::connect(list, &QComboBox::activated,
                     [&dialog, id](int index) { dialog.userSelect(id, index); });
    return list;
}

void SyncList(QWidget* w, const ui::Control& c) {
    auto* list = static_cast<QComboBox*>(w);
    // Items are rebuilt only when the count or some text differs, so unchanged items are not
    // cleared and refilled on every sync.
    bool same = list->count() == static_cast<int>(c.items.size());
    for (int i = 0; same && i < list->count(); ++i) {
        same =
            list->itemText(i) == QString::fromStdString(c.items[static_cast<std::size_t>(i)].text);
    }
    if (!same) {
        list->clear();
        for (const ui::ListItem& item : c.items) list->addItem(QString::fromStdString(item.text));
    }
    // Set after any rebuild, because clear() drops the selection.
    list->setCurrentIndex(c.selection);
    // The closed box is narrower than most device names: the whole name on hover.
    list->setToolTip(list->currentText());
}

// ---- buttons, check boxes and radios -------------------------------------------------------

QWidget* MakeButton(const WidgetHome& home, const ui::ControlSpec& row) {
    QAbstractButton* button;
    if (row.kind == ui::ControlKind::RadioButton) {
        auto* radio = new QRadioButton(home.window);
        radio->setAutoExclusive(false);  // the model keeps the group
        // A small mark close to its text, so that "20%" fits its 37-pixel box.
        radio->setStyleSheet(
            "QRadioButton { spacing: 2px; } "
            "QRadioButton::indicator { width: 10px; height: 10px; }");
        button = radio;
    } else if (row.kind == ui::ControlKind::CheckBox && (row.style & ui::StylePushLike) == 0) {
        button = new QCheckBox(home.window);
    } else {
        // Push buttons, and check boxes with StylePushLike, are made here. Only the check boxes
        // become checkable.
        auto* push = new QPushButton(home.window);
        // Keeps the button from becoming the window's default button when it is focused.
        push->setAutoDefault(false);
        push->setCheckable(row.kind == ui::ControlKind::CheckBox);
        button = push;
    }
    // With no keyboard focus, the button cannot be pressed from the keyboard by itself.
    button->setFocusPolicy(Qt::NoFocus);
    button->installEventFilter(home.window);  // the model decides what a press does
    return button;
}

void SyncButton(QWidget* w, const ui::Control& c) {
    auto* button = static_cast<QAbstractButton*>(w);
    const QString text = QString::fromStdString(c.text);
    if (button->text() != text) button->setText(text);
    // Only checkable buttons take c.checked. A plain push button ignores it.
    if (button->isCheckable()) button->setChecked(c.checked);
    // The pressed look follows the model's pushed flag, not the mouse.
    button->setDown(c.pushed);
}

// ---- group boxes, the progress bar and texts -----------------------------------------------

QWidget* MakeGroupBox(const WidgetHome& home, const ui::ControlSpec&) {
    auto* box = new QGroupBox(home.window);
    // Mouse events pass through the box to the widgets behind it.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    return box;
}

void SyncGroupBox(QWidget* w, const ui::Control& c) {
    static_cast<QGroupBox*>(w)->setTitle(QString::fromStdString(c.text));
}

QWidget* MakeProgressBar(const WidgetHome& home, const ui::ControlSpec&) {
    auto* bar = new QProgressBar(home.window);
    bar->setTextVisible(false);
    bar->installEventFilter(home.window);  // it takes the clicks on it
    return bar;
}

void SyncProgressBar(QWidget* w, const ui::Control& c) {
    auto* bar = static_cast<QProgressBar*>(w);
    // The range is set before the value, so the position is clamped to the new range and not the
    // old one.
    bar->setRange(c.rangeMin, c.rangeMax);
    bar->setValue(c.position);
}

QWidget* MakeText(const WidgetHome& home, const ui::ControlSpec& row) {
    auto* label = new QLabel(home.window);
    // One line unless the text breaks it: a readout wider than its box is cut at the box
    // rather than broken inside a number.
    label->setWordWrap(false);
    // Plain text, so characters that look like markup show as written.
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Centre wins when both alignment bits are set. With neither bit set, the text sits at the top
    // left.
    if (row.style & ui::StyleCentre) {
        label->setAlignment(Qt::AlignCenter);
    } else if (row.style & ui::StyleRight) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    } else {
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    return label;
}

void SyncText(QWidget* w, const ui::Control& c) {
    auto* label = static_cast<QLabel*>(w);
    const QString text = QString::fromStdString(c.text);
    if (label->text() != text) label->setText(text);
}

// ---- sliders -------------------------------------------------------------------------------

QWidget* MakeSlider(const WidgetHome& home, const ui::ControlSpec& row) {
    const int id = row.id;
    ui::Dialog& dialog = home.dialog;
    auto* slider =
        new QSlider((row.style & ui::StyleVertical) ? Qt::Vertical : Qt::Horizontal, home.window);
    // Vertical: the minimum at the top, as the deck's pitch sliders have it; the wheel and
    // PageUp/PageDown then move the thumb the way they point (up is towards the minimum).
    slider->setInvertedAppearance((row.style & ui::StyleVertical) != 0);
    slider->setInvertedControls((row.style & ui::StyleVertical) != 0);
    slider->setTickPosition(QSlider::NoTicks);
    slider->setFocusPolicy(Qt::ClickFocus);
    // valueChanged also fires on setValue. The signal blocker in SyncControlWidget keeps
    // SyncSlider from calling userSetSlider.
    QObject::connect(slider, &QSlider::valueChanged,
                     [&dialog, id](int value) { dialog.userSetSlider(id, value); });
    return slider;
}

void SyncSlider(QWidget* w, const ui::Control& c) {
    auto* slider = static_cast<QSlider*>(w);
    slider->setRange(c.rangeMin, c.rangeMax);
    // A page is a fifth of the range and at least 1: 0..100 gives 20, and 0..3 gives 1.
    slider->setPageStep(std::max(1, (c.rangeMax - c.rangeMin) / 5));
    slider->setValue(c.position);
}

// One row per control kind: how to make its widget and how to copy model state onto it.
struct WidgetKind {
    ui::ControlKind kind;
    QWidget* (*make)(const WidgetHome&, const ui::ControlSpec&);
    void (*sync)(QWidget*, const ui::Control&);
};

// Check boxes and radio buttons share MakeButton, which tells them apart by row.kind.
constexpr WidgetKind WidgetKinds[] = {
    {ui::ControlKind::Picture, MakePicture, SyncPicture},
    {ui::ControlKind::ComboList, MakeList, SyncList},
    {ui::ControlKind::PushButton, MakeButton, SyncButton},
    {ui::ControlKind::CheckBox, MakeButton, SyncButton},
    {ui::ControlKind::RadioButton, MakeButton, SyncButton},
    {ui::ControlKind::GroupBox, MakeGroupBox, SyncGroupBox},
    {ui::ControlKind::ProgressBar, MakeProgressBar, SyncProgressBar},
    {ui::ControlKind::StaticText, MakeText, SyncText},
    {ui::ControlKind::Slider, MakeSlider, SyncSlider},
};

const WidgetKind* KindOf(ui::ControlKind kind) {
    for (const WidgetKind& k : WidgetKinds) {
        if (k.kind == kind) return &k;
    }
    // A kind that is not in the table gives null, and callers fall back on that.
    return nullptr;
}

}  // namespace

QRect PixelRect(const ui::ControlSpec& row) {
    QRect r(UnitsToX(row.x), UnitsToY(row.y), UnitsToX(row.width), UnitsToY(row.height));
    if (row.kind == ui::ControlKind::Picture) {
        // A picture takes its size from the row when both dimensions are given. Otherwise it takes
        // the loaded resource's size, and with no resource it keeps the template rectangle.
        if (row.bitmapWidth > 0 && row.bitmapHeight > 0) {
            r.setSize(QSize(row.bitmapWidth, row.bitmapHeight));
        } else if (auto picture = gfx::LoadPicture(row.bitmapId)) {
            r.setSize(QSize(picture->width(), picture->height()));
        }
    } else if (row.kind == ui::ControlKind::ComboList) {
        // Example: a drop-down with a template height of 100 units is cut to 13 units of pixels,
        // while a shorter one keeps its height.
        r.setHeight(std::min(r.height(), UnitsToY(ClosedListHeightUnits)));
    }
    return r;
}

QSize ClientSize(const ui::DialogTemplate& tmpl) {
    return QSize(UnitsToX(tmpl.width), UnitsToY(tmpl.height));
}

QWidget* MakeControlWidget(const WidgetHome& home, const ui::ControlSpec& row) {
    const WidgetKind* kind = KindOf(row.kind);
    // A kind that is not in the table gets a bare placeholder widget, so every row still has a
    // widget.
    return kind != nullptr ? kind->make(home, row) : new QWidget(home.window);
}

void SyncControlWidget(QWidget* w, const ui::Control& c) {
    // Signals stay blocked for the whole sync, so changes made from the model never reach the
    // dialog as user actions. The blocker releases them on return.
    const QSignalBlocker block(w);
    if (const WidgetKind* kind = KindOf(c.row.kind)) kind->sync(w, c);
    w->setFont(DialogFont(c.font));
    w->setEnabled(c.enabled);
    w->setHidden(!c.visible);
}

}  // namespace qtui
