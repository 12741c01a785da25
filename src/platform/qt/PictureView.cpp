#include "platform/qt/PictureView.h"

#include <QPainter>

#include "platform/gfx/ControlPictures.h"
#include "platform/gfx/QtImage.h"

namespace qtui {

PictureView::PictureView(int controlId, int bitmapId, int width, int height, QWidget* parent)
    : QWidget(parent), controlId_(controlId), bitmapId_(bitmapId) {
    gfx::ControlPicture(controlId_, bitmapId_, width, height);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void PictureView::refresh() {
    if (gfx::ControlPictureVersion(controlId_) != shownVersion_) update();
}

void PictureView::paintEvent(QPaintEvent*) {
    // The picture may have been dropped (a new window); it comes back from its resource.
    const gfx::Bitmap& picture = gfx::ControlPicture(controlId_, bitmapId_, width(), height());
    shownVersion_ = gfx::ControlPictureVersion(controlId_);
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), gfx::ImageOf(picture));
}

}  // namespace qtui
