#pragma once
// The pictures compiled into the program (bitmaps 105 and 107, icon 110). UI thread only.
#include <memory>
#include <string>

#include "platform/gfx/Bitmap.h"

namespace gfx {

// Makes the compiled-in pictures reachable; safe to call more than once.
void InitPictureResources();

// Bitmap resource `resourceId` at its natural size; none when the program has no such bitmap.
std::unique_ptr<Bitmap> LoadPicture(int resourceId);

// Where icon resource `resourceId` lives in the program's resources (for the window's icon).
std::string IconResourcePath(int resourceId);

}  // namespace gfx
