#include "platform/gfx/Bitmap.h"

#include <QPainter>
#include <algorithm>
#include <cstring>

#include "platform/gfx/QtImage.h"

namespace gfx {

Bitmap::Bitmap(int width, int height) : impl_(std::make_unique<Impl>()) {
    if (width > 0 && height > 0) {
        impl_->image = QImage(width, height, QImage::Format_RGB32);
        impl_->image.fill(Qt::black);
    }
}

Bitmap::~Bitmap() = default;

Bitmap::Bitmap(const Bitmap& other) : impl_(std::make_unique<Impl>()) {
    impl_->image = other.impl_->image.copy();
}

Bitmap& Bitmap::operator=(const Bitmap& other) {
    if (this != &other) impl_->image = other.impl_->image.copy();
    return *this;
}

int Bitmap::width() const {
    return impl_->image.width();
}
int Bitmap::height() const {
    return impl_->image.height();
}

Colour Bitmap::pixel(int x, int y) const {
    if (!impl_->image.valid(x, y)) return Black;
    const QRgb p = impl_->image.pixel(x, y);
    return Rgb(qRed(p), qGreen(p), qBlue(p));
}

void Bitmap::setPixel(int x, int y, Colour colour) {
    if (!impl_->image.valid(x, y)) return;
    impl_->image.setPixel(x, y, qRgb(RedOf(colour), GreenOf(colour), BlueOf(colour)));
}

void Bitmap::fill(Colour colour) {
    impl_->image.fill(QColor(RedOf(colour), GreenOf(colour), BlueOf(colour)));
}

void Bitmap::findColumnsNotOf(Colour background, int y, int x0, int x1,
                              std::vector<int>& columns) const {
    const QImage& image = impl_->image;
    if (y < 0 || y >= image.height()) return;
    x0 = std::max(x0, 0), x1 = std::min(x1, image.width() - 1);
    if (image.format() != QImage::Format_RGB32) {  // not as this class makes them
        for (int x = x0; x <= x1; ++x)
            if (pixel(x, y) != background) columns.push_back(x);
        return;
    }
    const QRgb wanted = qRgb(RedOf(background), GreenOf(background), BlueOf(background));
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = x0; x <= x1; ++x)
        if ((row[x] | 0xFF000000u) != wanted) columns.push_back(x);
}

void Bitmap::copyFrom(const Bitmap& source, const Rect& area) {
    const Rect inside = area.intersected(Rect{0, 0, width(), height()})
                            .intersected(Rect{0, 0, source.width(), source.height()});
    if (inside.empty()) return;
    QImage& to = impl_->image;
    const QImage& from = source.impl_->image;
    if (to.format() != from.format() || to.depth() != 32) {  // not as this class makes them
        QPainter painter(&to);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        const QRect r(inside.x, inside.y, inside.width, inside.height);
        painter.drawImage(r.topLeft(), from, r);
        return;
    }
    const std::size_t bytes = static_cast<std::size_t>(inside.width) * sizeof(QRgb);
    for (int y = inside.y; y < inside.y + inside.height; ++y) {
        std::memcpy(to.scanLine(y) + inside.x * sizeof(QRgb),
                    from.constScanLine(y) + inside.x * sizeof(QRgb), bytes);
    }
}

}  // namespace gfx
