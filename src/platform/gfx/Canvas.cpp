#include "platform/gfx/Canvas.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/gfx/QtImage.h"

namespace gfx {

namespace {

QColor ToQColor(Colour c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

}  // namespace

struct Canvas::Impl {
    explicit Impl(QImage& image) : painter(&image) {}
    QPainter painter;
    Pen pen;
    Brush brush;
    QPoint position;
    bool smoothing = false;

    // A 1-pixel pen is cosmetic with a flat cap, so that a line stops short of its last point.
    void applyPen() {
        QPen p(ToQColor(pen.colour));
        p.setWidth(pen.width <= 1 ? 1 : pen.width);
        p.setCosmetic(pen.width <= 1);
        p.setCapStyle(Qt::FlatCap);
        p.setJoinStyle(Qt::MiterJoin);
        painter.setPen(p);
    }
    void applyBrush() {
        painter.setBrush(brush.hollow ? QBrush(Qt::NoBrush) : QBrush(ToQColor(brush.colour)));
    }
    // With antialiasing Qt puts pixel centres at half coordinates; shifting by half a pixel
    // keeps every shape on the same pixels as without it.
    void applySmoothing() {
        painter.setRenderHint(QPainter::Antialiasing, smoothing);
        painter.resetTransform();
        if (smoothing) painter.translate(0.5, 0.5);
    }
};

Canvas::Canvas(Bitmap& target) : target_(target), impl_(std::make_unique<Impl>(ImageOf(target))) {
    impl_->applyPen();
    impl_->applyBrush();
    impl_->applySmoothing();
}

Canvas::~Canvas() = default;

Pen Canvas::selectPen(const Pen& pen) {
    Pen previous = std::exchange(impl_->pen, pen);
    impl_->applyPen();
    return previous;
}

Brush Canvas::selectBrush(const Brush& brush) {
    Brush previous = std::exchange(impl_->brush, brush);
    impl_->applyBrush();
    return previous;
}

void Canvas::setSmoothing(bool on) {
    impl_->smoothing = on;
    impl_->applySmoothing();
}

void Canvas::clipTo(const std::vector<Rect>& rects) {
    if (rects.empty()) {
        impl_->painter.setClipping(false);
        return;
    }
    // In device pixels, whatever the smoothing's half-pixel shift.
    const QTransform transform = impl_->painter.transform();
    impl_->painter.resetTransform();
    if (rects.size() == 1) {  // the paint engine's fast case
        impl_->painter.setClipRect(QRect(rects[0].x, rects[0].y, rects[0].width, rects[0].height));
    } else {
        QRegion region;
        for (const Rect& r : rects) region += QRect(r.x, r.y, r.width, r.height);
        impl_->painter.setClipRegion(region);
    }
    impl_->painter.setTransform(transform);
}

void Canvas::ellipse(int left, int top, int right, int bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    if (right - left < 2 || bottom - top < 2) return;
    // A QRect ellipse covers x .. x + width inclusive: one less than the box's span.
    impl_->painter.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

void Canvas::moveTo(int x, int y) {
    impl_->position = QPoint(x, y);
}

void Canvas::lineTo(int x, int y) {
    const QPoint end(x, y);
    if (end != impl_->position) impl_->painter.drawLine(impl_->position, end);
    impl_->position = end;
}

void Canvas::angleArc(int x, int y, unsigned radius, float startDegrees, float sweepDegrees) {
    const double r = radius;
    const double start = startDegrees * M_PI / 180.0;
    const double end = (static_cast<double>(startDegrees) + sweepDegrees) * M_PI / 180.0;
    QPainterPath path(QPointF(impl_->position));
    path.lineTo(x + r * std::cos(start), y - r * std::sin(start));
    path.arcTo(QRectF(x - r, y - r, 2 * r, 2 * r), startDegrees, sweepDegrees);
    const QBrush brush = impl_->painter.brush();
    impl_->painter.setBrush(Qt::NoBrush);
    impl_->painter.drawPath(path);
    impl_->painter.setBrush(brush);
    impl_->position = QPoint(static_cast<int>(std::lround(x + r * std::cos(end))),
                             static_cast<int>(std::lround(y - r * std::sin(end))));
}

void Canvas::setPixels(const std::vector<Pixel>& pixels, Colour colour) {
    if (pixels.empty()) return;
    QVarLengthArray<QPoint, 256> points;
    for (const Pixel& p : pixels) points.append(QPoint(p.x, p.y));
    QPainter& p = impl_->painter;
    p.save();
    p.resetTransform();
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(ToQColor(colour));
    pen.setWidth(1);
    pen.setCosmetic(true);
    p.setPen(pen);
    p.drawPoints(points.constData(), static_cast<int>(points.size()));
    p.restore();
}

void Canvas::copy(int x, int y, int width, int height, const Bitmap& source, int sourceX,
                  int sourceY) {
    // Clip the block to the source, then to the target, moving both corners together.
    int left = std::max({0, -sourceX, -x});
    int top = std::max({0, -sourceY, -y});
    int right = std::min({width, source.width() - sourceX, target_.width() - x});
    int bottom = std::min({height, source.height() - sourceY, target_.height() - y});
    if (right <= left || bottom <= top) return;
    QPainter& p = impl_->painter;
    p.save();
    p.resetTransform();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(x + left, y + top), ImageOf(source),
                QRect(sourceX + left, sourceY + top, right - left, bottom - top));
    p.restore();
}

}  // namespace gfx
