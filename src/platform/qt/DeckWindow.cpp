#include "platform/qt/DeckWindow.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <cmath>

#include "platform/qt/ControlWidgets.h"
#include "platform/qt/DialogFonts.h"
#include "platform/qt/PictureView.h"

namespace qtui {

namespace {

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
        QWidget* w = MakeControlWidget(WidgetHome{this, dialog_, pictures_}, row);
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

QWidget* DeckWindow::widgetFor(int controlId) const {
    auto it = widgets_.find(controlId);
    return it == widgets_.end() ? nullptr : it->second;
}

void DeckWindow::syncControl(int controlId) {
    QWidget* w = widgetFor(controlId);
    if (w == nullptr || !dialog_.hasControl(controlId)) return;
    SyncControlWidget(w, dialog_.control(controlId));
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
