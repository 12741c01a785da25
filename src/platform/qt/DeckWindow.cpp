#include "platform/qt/DeckWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QUrl>
#include <cmath>

#include "platform/gfx/Pictures.h"
#include "platform/qt/DialogFonts.h"
#include "platform/qt/ListControl.h"
#include "platform/qt/PictureView.h"

namespace qtui {

namespace {

// The closed box of a drop-down list; its template height includes the dropped list.
constexpr int ClosedListHeightUnits = 13;

int UnitsToX(int units) {
    return static_cast<int>(std::lround(units * ui::PixelsPerUnitX));
}
int UnitsToY(int units) {
    return static_cast<int>(std::lround(units * ui::PixelsPerUnitY));
}

bool IsButton(ui::ControlKind kind) {
    return kind == ui::ControlKind::PushButton || kind == ui::ControlKind::CheckBox ||
           kind == ui::ControlKind::RadioButton;
}

// Local paths of the dropped files in order, byte for byte as the drop names them: a name
// that is not valid UTF-8 keeps its bytes (a detour through text would replace them).
std::vector<std::string> DroppedPaths(const QMimeData* data) {
    std::vector<std::string> paths;
    if (data == nullptr || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QString host = url.host();
        QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        if (!host.isEmpty() && host.compare("localhost", Qt::CaseInsensitive) != 0) {
            path = "//" + host.toUtf8() + path;  // a file on another host, as toLocalFile has it
        }
        paths.push_back(path.toStdString());
    }
    return paths;
}

}  // namespace

QRect PixelRect(const ui::ControlSpec& row) {
    QRect r(UnitsToX(row.x), UnitsToY(row.y), UnitsToX(row.width), UnitsToY(row.height));
    if (row.kind == ui::ControlKind::Picture) {
        if (row.bitmapWidth > 0 && row.bitmapHeight > 0) {
            r.setSize(QSize(row.bitmapWidth, row.bitmapHeight));
        } else if (auto picture = gfx::LoadPicture(row.bitmapId)) {
            r.setSize(QSize(picture->width(), picture->height()));
        }
    } else if (row.kind == ui::ControlKind::ComboList) {
        r.setHeight(std::min(r.height(), UnitsToY(ClosedListHeightUnits)));
    }
    return r;
}

QSize ClientSize(const ui::DialogTemplate& tmpl) {
    return QSize(UnitsToX(tmpl.width), UnitsToY(tmpl.height));
}

DeckWindow::DeckWindow(ui::Dialog& dialog)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      dialog_(dialog) {
    setObjectName("rezo77-dialog");
    setFixedSize(ClientSize(dialog.dialogTemplate()));
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setFont(DialogFont(ui::FontId::Dialog));
    setWindowTitle(QString::fromStdString(dialog.title()));
    // Template order is creation order: each widget lies above the ones before it.
    for (const ui::ControlSpec& row : dialog.dialogTemplate().controls) {
        QWidget* w = makeWidget(row);
        w->setObjectName(QString("control-%1").arg(row.id));
        w->setGeometry(PixelRect(row));
        if (widgets_.count(row.id) == 0) {
            widgets_[row.id] = w;
            ids_[w] = row.id;
            syncControl(row.id);
        } else {
            w->setHidden((row.style & ui::StyleHidden) != 0);
        }
    }
}

QWidget* DeckWindow::makeWidget(const ui::ControlSpec& row) {
    const int id = row.id;
    switch (row.kind) {
        case ui::ControlKind::Picture: {
            const QRect r = PixelRect(row);
            auto* view = new PictureView(id, row.bitmapId, r.width(), r.height(), this);
            pictures_.push_back(view);
            return view;
        }
        case ui::ControlKind::ComboList: {
            auto* list =
                new ListControl([this, id](int code) { dialog_.userNotify(id, code); }, this);
            list->setFocusPolicy(Qt::ClickFocus);
            list->setMaxVisibleItems(std::max(1, (UnitsToY(row.height) - 4) / 16));
            QObject::connect(list, &QComboBox::activated,
                             [this, id](int index) { dialog_.userSelect(id, index); });
            return list;
        }
        case ui::ControlKind::PushButton:
        case ui::ControlKind::CheckBox:
        case ui::ControlKind::RadioButton: {
            QAbstractButton* button;
            if (row.kind == ui::ControlKind::RadioButton) {
                auto* radio = new QRadioButton(this);
                radio->setAutoExclusive(false);  // the model keeps the group
                // A small mark close to its text, so that "20%" fits its 37-pixel box.
                radio->setStyleSheet(
                    "QRadioButton { spacing: 2px; } "
                    "QRadioButton::indicator { width: 10px; height: 10px; }");
                button = radio;
            } else if (row.kind == ui::ControlKind::CheckBox &&
                       (row.style & ui::StylePushLike) == 0) {
                button = new QCheckBox(this);
            } else {
                auto* push = new QPushButton(this);
                push->setAutoDefault(false);
                push->setCheckable(row.kind == ui::ControlKind::CheckBox);
                button = push;
            }
            button->setFocusPolicy(Qt::NoFocus);
            button->installEventFilter(this);
            return button;
        }
        case ui::ControlKind::GroupBox: {
            auto* box = new QGroupBox(this);
            box->setAttribute(Qt::WA_TransparentForMouseEvents);
            return box;
        }
        case ui::ControlKind::ProgressBar: {
            auto* bar = new QProgressBar(this);
            bar->setTextVisible(false);
            bar->installEventFilter(this);  // it takes the clicks on it
            return bar;
        }
        case ui::ControlKind::StaticText: {
            auto* label = new QLabel(this);
            // One line unless the text breaks it: a readout wider than its box is cut at
            // the box rather than broken inside a number.
            label->setWordWrap(false);
            label->setTextFormat(Qt::PlainText);
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            if (row.style & ui::StyleCentre) {
                label->setAlignment(Qt::AlignCenter);
            } else if (row.style & ui::StyleRight) {
                label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            } else {
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            }
            return label;
        }
        case ui::ControlKind::Slider: {
            auto* slider =
                new QSlider((row.style & ui::StyleVertical) ? Qt::Vertical : Qt::Horizontal, this);
            // Vertical: the minimum at the top, as the deck's pitch sliders have it; the wheel
            // and PageUp/PageDown then move the thumb the way they point (up is towards the
            // minimum).
            slider->setInvertedAppearance((row.style & ui::StyleVertical) != 0);
            slider->setInvertedControls((row.style & ui::StyleVertical) != 0);
            slider->setTickPosition(QSlider::NoTicks);
            slider->setFocusPolicy(Qt::ClickFocus);
            QObject::connect(slider, &QSlider::valueChanged,
                             [this, id](int value) { dialog_.userSetSlider(id, value); });
            return slider;
        }
    }
    return new QWidget(this);
}

QWidget* DeckWindow::widgetFor(int controlId) const {
    auto it = widgets_.find(controlId);
    return it == widgets_.end() ? nullptr : it->second;
}

void DeckWindow::syncControl(int controlId) {
    QWidget* w = widgetFor(controlId);
    if (w == nullptr || !dialog_.hasControl(controlId)) return;
    const ui::Control& c = dialog_.control(controlId);
    const QSignalBlocker block(w);
    const QString text = QString::fromStdString(c.text);
    switch (c.row.kind) {
        case ui::ControlKind::Picture:
            break;
        case ui::ControlKind::ComboList: {
            auto* list = static_cast<QComboBox*>(w);
            bool same = list->count() == static_cast<int>(c.items.size());
            for (int i = 0; same && i < list->count(); ++i) {
                same = list->itemText(i) ==
                       QString::fromStdString(c.items[static_cast<std::size_t>(i)].text);
            }
            if (!same) {
                list->clear();
                for (const ui::ListItem& item : c.items) {
                    list->addItem(QString::fromStdString(item.text));
                }
            }
            list->setCurrentIndex(c.selection);
            // The closed box is narrower than most device names: the whole name on hover.
            list->setToolTip(list->currentText());
            break;
        }
        case ui::ControlKind::PushButton:
        case ui::ControlKind::CheckBox:
        case ui::ControlKind::RadioButton: {
            auto* button = static_cast<QAbstractButton*>(w);
            if (button->text() != text) button->setText(text);
            if (button->isCheckable()) button->setChecked(c.checked);
            button->setDown(c.pushed);
            break;
        }
        case ui::ControlKind::GroupBox:
            static_cast<QGroupBox*>(w)->setTitle(text);
            break;
        case ui::ControlKind::ProgressBar: {
            auto* bar = static_cast<QProgressBar*>(w);
            bar->setRange(c.rangeMin, c.rangeMax);
            bar->setValue(c.position);
            break;
        }
        case ui::ControlKind::StaticText: {
            auto* label = static_cast<QLabel*>(w);
            if (label->text() != text) label->setText(text);
            break;
        }
        case ui::ControlKind::Slider: {
            auto* slider = static_cast<QSlider*>(w);
            slider->setRange(c.rangeMin, c.rangeMax);
            slider->setPageStep(std::max(1, (c.rangeMax - c.rangeMin) / 5));
            slider->setValue(c.position);
            break;
        }
    }
    w->setFont(DialogFont(c.font));
    w->setEnabled(c.enabled);
    w->setHidden(!c.visible);
}

void DeckWindow::syncTitle() {
    setWindowTitle(QString::fromStdString(dialog_.title()));
}

void DeckWindow::refreshPictures() {
    for (PictureView* view : pictures_) view->refresh();
}

bool DeckWindow::eventFilter(QObject* watched, QEvent* event) {
    auto it = ids_.find(watched);
    if (it == ids_.end()) return false;
    const int id = it->second;
    if (IsButton(dialog_.control(id).row.kind)) {
        return buttonMouse(id, static_cast<QWidget*>(watched), event);
    }
    // The progress bar keeps the clicks on it from the dialog.
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return true;
        default:
            return false;
    }
}

// The model decides what a press and a release on a button do; the widget only shows it.
bool DeckWindow::buttonMouse(int id, QWidget* button, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) dialog_.pressButton(id);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                dialog_.releaseButton(id, button->rect().contains(mouse->position().toPoint()));
                refreshPictures();
            }
            return true;
        }
        case QEvent::MouseMove: {
            // The button that took the press gets the moves while it is held.
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (dialog_.isHeld(id)) {
                dialog_.moveOverHeldButton(id,
                                           button->rect().contains(mouse->position().toPoint()));
            }
            return true;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return true;  // no key presses a button
        default:
            return false;
    }
}

void DeckWindow::releaseHeldButtons() {
    for (const auto& [id, w] : widgets_) {
        if (dialog_.isHeld(id)) dialog_.releaseButton(id, false);
    }
}

void DeckWindow::mousePressEvent(QMouseEvent* event) {
    pointer_ = event->position().toPoint();
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        dialog_.mouseButton(event->button() == Qt::LeftButton, true);
        refreshPictures();
    }
}

void DeckWindow::mouseMoveEvent(QMouseEvent* event) {
    pointer_ = event->position().toPoint();
}

void DeckWindow::mouseReleaseEvent(QMouseEvent* event) {
    pointer_ = event->position().toPoint();
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        dialog_.mouseButton(event->button() == Qt::LeftButton, false);
        refreshPictures();
    }
}

void DeckWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedPaths(event->mimeData()).empty()) event->acceptProposedAction();
}

void DeckWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (!DroppedPaths(event->mimeData()).empty()) event->acceptProposedAction();
}

void DeckWindow::dropEvent(QDropEvent* event) {
    const std::vector<std::string> paths = DroppedPaths(event->mimeData());
    if (paths.empty()) return;
    event->acceptProposedAction();
    dialog_.dropFiles(paths);
    refreshPictures();
}

void DeckWindow::closeEvent(QCloseEvent* event) {
    // The dialog decides: its shut-down sequence posts the quit, and the window stays until
    // the program ends.
    event->ignore();
    dialog_.requestClose();
}

void DeckWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    const bool active = isActiveWindow();
    if (active == active_) return;
    active_ = active;
    // A button held while the window loses the mouse comes up without a click.
    if (!active) releaseHeldButtons();
    dialog_.activate(active);
    refreshPictures();
}

}  // namespace qtui
