#pragma once
// A picture control: shows the control's picture (platform/gfx/ControlPictures.h) at its
// natural size. When the picture's version moves on it repaints the rectangles that its
// painter said changed, so a tick that moves a marker sends the display a few small
// rectangles rather than the whole picture. Lets mouse clicks through to the dialog.
// UI thread only.
#include <QWidget>
#include <cstdint>

namespace qtui {

class PictureView : public QWidget {
  public:
    PictureView(int controlId, int bitmapId, int width, int height, QWidget* parent);

    // Repaints what changed when someone painted into the picture since the last look.
    void refresh();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int controlId_;
    int bitmapId_;
    std::uint64_t shownVersion_ = 0;
};

}  // namespace qtui
