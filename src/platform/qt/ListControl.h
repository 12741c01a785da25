#pragma once
// A drop-down list that reports the notifications the dialog knows besides a choice: opening,
// closing, gaining and losing the focus. The wheel changes it only while it has the keyboard
// focus, and its drop-down is wide enough for its longest entry. UI thread only.
#include <QComboBox>
#include <functional>

namespace qtui {

class ListControl : public QComboBox {
  public:
    ListControl(std::function<void(int notification)> notify, QWidget* parent);

    void showPopup() override;
    void hidePopup() override;

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    std::function<void(int)> notify_;
    bool open_ = false;
};

}  // namespace qtui
