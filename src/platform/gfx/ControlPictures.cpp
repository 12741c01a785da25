#include "platform/gfx/ControlPictures.h"

#include <map>
#include <memory>

#include "platform/gfx/Pictures.h"

namespace gfx {

namespace {

struct Entry {
    std::unique_ptr<Bitmap> picture;
    std::uint64_t version = 0;
};

std::map<int, Entry>& Registry() {
    static std::map<int, Entry> registry;
    return registry;
}

}  // namespace

Bitmap& ControlPicture(int controlId, int resourceId, int width, int height) {
    Entry& entry = Registry()[controlId];
    if (!entry.picture) {
        entry.picture = LoadPicture(resourceId);
        if (!entry.picture) entry.picture = std::make_unique<Bitmap>(width, height);
        entry.version = 1;
    }
    return *entry.picture;
}

Bitmap* FindControlPicture(int controlId) {
    auto it = Registry().find(controlId);
    return it == Registry().end() ? nullptr : it->second.picture.get();
}

void ControlPictureChanged(int controlId) {
    auto it = Registry().find(controlId);
    if (it != Registry().end()) ++it->second.version;
}

std::uint64_t ControlPictureVersion(int controlId) {
    auto it = Registry().find(controlId);
    return it == Registry().end() ? 0 : it->second.version;
}

void ForgetControlPictures() {
    Registry().clear();
}

}  // namespace gfx
