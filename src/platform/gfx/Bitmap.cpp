#include "platform/gfx/Bitmap.h"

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

}  // namespace gfx
