#pragma once
// The pictures that the dialog's picture controls show, one per control id. A picture starts
// as its control's bitmap resource; the system paints into it and says so with
// ControlPictureChanged; a front end shows it and repaints when its version moves on, only
// the rectangles that changed when the painter said which. UI thread only.
#include <cstdint>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Rect.h"

namespace gfx {

// The picture of control `controlId`, made from bitmap resource `resourceId` the first time
// it is asked for (a black width × height picture when there is no such resource).
Bitmap& ControlPicture(int controlId, int resourceId, int width, int height);
// The picture of control `controlId`, or none if it was never made.
Bitmap* FindControlPicture(int controlId);
// Someone painted into the picture: its version moves on, and all of it may have changed.
void ControlPictureChanged(int controlId);
// The same, when only the pixels inside `changed` did.
void ControlPictureChanged(int controlId, const std::vector<Rect>& changed);

// What changed in a picture since the last call for it (the one view that shows it asks).
struct PictureChanges {
    bool whole = false;       // all of it: the rectangles are not listed
    std::vector<Rect> rects;  // else these, perhaps none
};
PictureChanges TakeControlPictureChanges(int controlId);
// Counts the changes of a picture: 0 before it is made, 1 when made, +1 per change.
std::uint64_t ControlPictureVersion(int controlId);
// Drops every picture (a new window, or a test).
void ForgetControlPictures();

}  // namespace gfx
