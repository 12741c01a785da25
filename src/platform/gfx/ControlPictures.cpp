/*
 * Keeps one picture per control id in a process-wide map, each with a version count and the
 * changes not yet taken. ControlPicture makes an entry on its first call. ControlPictureChanged
 * moves the version on and records what changed. TakeControlPictureChanges hands the pending
 * changes to the one view and resets them.
 */
#include "platform/gfx/ControlPictures.h"

#include <map>
#include <memory>
#include <utility>

#include "platform/gfx/Pictures.h"

namespace gfx {

namespace {

// Past this many untaken rectangles a picture counts as changed all over: nobody is looking.
constexpr std::size_t MaxChangedRects = 256;

struct Entry {
    std::unique_ptr<Bitmap> picture;
    std::uint64_t version = 0;
    PictureChanges changes;  // since the last look
};

std::map<int, Entry>& Registry() {
    static std::map<int, Entry> registry;
    return registry;
}

}  // namespace

Bitmap& ControlPicture(int controlId, int resourceId, int width, int height) {
    // operator[] inserts an empty entry for an unknown id, so a null picture marks the first call.
    Entry& entry = Registry()[controlId];
    if (!entry.picture) {
        entry.picture = LoadPicture(resourceId);
        if (!entry.picture) entry.picture = std::make_unique<Bitmap>(width, height);
        entry.version = 1;
        entry.changes = PictureChanges{true, {}};
    }
    return *entry.picture;
}

Bitmap* FindControlPicture(int controlId) {
    auto it = Registry().find(controlId);
    return it == Registry().end() ? nullptr : it->second.picture.get();
}

void ControlPictureChanged(int controlId) {
    auto it = Registry().find(controlId);
    if (it == Registry().end()) return;
    ++it->second.version;
    it->second.changes = PictureChanges{true, {}};
}

void ControlPictureChanged(int controlId, const std::vector<Rect>& changed) {
    auto it = Registry().find(controlId);
    if (it == Registry().end()) return;
    Entry& entry = it->second;
    ++entry.version;
    // Once all of it is marked, more rectangles add nothing, so only the version moves.
    if (entry.changes.whole) return;
    entry.changes.rects.insert(entry.changes.rects.end(), changed.begin(), changed.end());
    // Example: 250 pending rectangles plus 10 new ones make 260, which is over the limit, so the
    // list collapses to the whole picture.
    if (entry.changes.rects.size() > MaxChangedRects) entry.changes = PictureChanges{true, {}};
}

PictureChanges TakeControlPictureChanges(int controlId) {
    auto it = Registry().find(controlId);
    // An unknown id reports the whole picture, so the view repaints everything.
    if (it == Registry().end()) return PictureChanges{true, {}};
    // An empty change set is left behind, so a second take with no painting in between reports
    // nothing.
    return std::exchange(it->second.changes, PictureChanges{});
}

std::uint64_t ControlPictureVersion(int controlId) {
    auto it = Registry().find(controlId);
    return it == Registry().end() ? 0 : it->second.version;
}

void ForgetControlPictures() {
    Registry().clear();
}

}  // namespace gfx
