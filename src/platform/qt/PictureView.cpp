#include "platform/qt/PictureView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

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
    const std::uint64_t version = gfx::ControlPictureVersion(controlId_);
    if (version == shownVersion_) return;
    shownVersion_ = version;
    const gfx::PictureChanges changes = gfx::TakeControlPictureChanges(controlId_);
    // Painted at once rather than at the next turn of the event loop: a deck tick that moved
    // a marker shows it without waking the loop once more.
    if (changes.whole) {
        repaint();
        return;
    }
    QRegion region;
    for (const gfx::Rect& r : changes.rects) region += QRect(r.x, r.y, r.width, r.height);
    if (!region.isEmpty()) repaint(region);
}

void PictureView::paintEvent(QPaintEvent* event) {
    // The picture may have been dropped (a new window); it comes back from its resource.
    const gfx::Bitmap& picture = gfx::ControlPicture(controlId_, bitmapId_, width(), height());
    const QImage& image = gfx::ImageOf(picture);
    QPainter painter(this);
    for (const QRect& r : event->region()) painter.drawImage(r.topLeft(), image, r);
}

}  // namespace qtui
