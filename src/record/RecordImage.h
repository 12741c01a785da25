#pragma once
// The record picture of a track: a disc shaded by the loudness of its grooves.
#include <memory>
#include <string>

#include "record/DeckGeometry.h"

namespace gfx {
class Bitmap;
}

// Builds the record for the forward PCM file on a platter picture of width × height pixels,
// and fixes the geometry it was drawn with.
std::shared_ptr<gfx::Bitmap> BuildRecordImageOfSize(const std::string& forwardPath, int width,
                                                    int height, DeckGeometry& geometry);
