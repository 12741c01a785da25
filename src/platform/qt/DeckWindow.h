#pragma once
// The dialog's window: a fixed-size top-level widget with one widget per control of the
// template, at the control's rectangle in pixels. The control model is the truth; the widgets
// show it and hand the user's input to it. UI thread only.
#include <QRect>
#include <QWidget>
#include <map>
#include <optional>
#include <vector>

#include "platform/qt/ControlWidgets.h"
#include "platform/ui/Dialog.h"

namespace qtui {

class PictureView;

class DeckWindow : public QWidget {
  public:
    explicit DeckWindow(ui::Dialog& dialog);

    // The widget of a control; none for an unknown id.
    QWidget* widgetFor(int controlId) const;
    // Follow the model.
    void syncControl(int controlId);
    void syncTitle();
    // Repaint the pictures that were painted into.
    void refreshPictures();
    // Where the pointer was at the window's last mouse event, in its client pixels; none
    // before the first. While a button is held the window gets every move of the pointer,
    // also outside it (an implicit grab), so this follows a hand on the record everywhere
    // without asking the window system where the pointer is.
    std::optional<QPoint> pointer() const { return pointer_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    bool buttonMouse(int id, QWidget* button, QEvent* event);
    void releaseHeldButtons();

    ui::Dialog& dialog_;
    std::map<int, QWidget*> widgets_;
    std::map<const QObject*, int> ids_;
    std::vector<PictureView*> pictures_;
    bool active_ = false;
    std::optional<QPoint> pointer_;
};

}  // namespace qtui
