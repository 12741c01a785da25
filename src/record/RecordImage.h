#pragma once
// The record picture of the loaded track, and the frame drawn over it every tick.
#include <memory>
#include <string>

namespace ui {
class Dialog;
}
namespace gfx {
class Bitmap;
}

// The record of the loaded track; none before the first load.
extern std::shared_ptr<gfx::Bitmap> recordBitmap;

// Builds the record for the forward PCM file on the platter picture (IDC_PLATTER) of the
// dialog; fixes deckGeometry.
std::shared_ptr<gfx::Bitmap> BuildRecordImage(const std::string& forwardPath, ui::Dialog& dialog);

// The same for a platter picture of width × height pixels; fixes deckGeometry.
std::shared_ptr<gfx::Bitmap> BuildRecordImageOfSize(const std::string& forwardPath, int width,
                                                    int height);

// Step 13 of the tick: copies the record with its cue and play markers onto the platter
// picture. cx, cy: the platter centre in pixels; w, h: its client size.
void DrawDeckFrame(ui::Dialog& dialog, float cx, float cy, int w, int h);
