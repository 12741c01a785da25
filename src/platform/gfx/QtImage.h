#pragma once
// The Qt side of a Bitmap, for the platform rooms that show or paint it (gfx, qt). The system
// never includes this header.
#include <QImage>

#include "platform/gfx/Bitmap.h"

namespace gfx {

// Pixels are kept as QImage::Format_RGB32; a Bitmap never shares its image with another one,
// so painting into it never detaches.
struct Bitmap::Impl {
    QImage image;
};

inline QImage& ImageOf(Bitmap& bitmap) {
    return bitmap.impl().image;
}
inline const QImage& ImageOf(const Bitmap& bitmap) {
    return bitmap.impl().image;
}

}  // namespace gfx
