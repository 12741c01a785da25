#include "platform/gfx/Pictures.h"

#include <QFile>
#include <QImage>
#include <QString>

#include "platform/gfx/QtImage.h"

// Q_INIT_RESOURCE must be used outside any namespace; the resources live in a static library,
// so nothing registers them before this runs.
static void RegisterCompiledResources() {
    Q_INIT_RESOURCE(resources);
}

namespace gfx {

void InitPictureResources() {
    static const bool done = [] {
        RegisterCompiledResources();
        return true;
    }();
    (void)done;
}

std::unique_ptr<Bitmap> LoadPicture(int resourceId) {
    InitPictureResources();
    QImage image(QString(":/rezo77/bitmap/%1").arg(resourceId));
    if (image.isNull()) return nullptr;
    auto bitmap = std::make_unique<Bitmap>(image.width(), image.height());
    ImageOf(*bitmap) = image.convertToFormat(QImage::Format_RGB32);
    return bitmap;
}

std::string IconResourcePath(int resourceId) {
    InitPictureResources();
    return QString(":/rezo77/icon/%1").arg(resourceId).toStdString();
}

}  // namespace gfx
