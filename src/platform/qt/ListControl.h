#pragma once
// A drop-down list that reports the notifications the dialog knows besides a choice: opening,
// closing, gaining and losing the focus. UI thread only.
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

  private:
    std::function<void(int)> notify_;
    bool open_ = false;
};

}  // namespace qtui
