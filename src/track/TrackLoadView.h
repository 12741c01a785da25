#pragma once
// What a load needs of the window while it runs: the choices made on it, the progress bar that
// stands in for the time readouts, the error box and the title. The window implements it over
// its dialog; a load lets the window's messages through while it reports progress. UI thread
// only.
#include <string>

#include "decode/CodecList.h"

struct TrackChoices {
    bool mixToMono = false;      // one channel chosen: the track is averaged to mono
    float pan = 0.0f;            // -1 left, 0 both, +1 right
    CodecDriverId driverId = 0;  // the chosen decoder; 0: none chosen
    int platterWidth = 0;        // the platter picture's size in pixels, for the record
    int platterHeight = 0;
};

class TrackLoadView {
  public:
    virtual ~TrackLoadView() = default;
    virtual TrackChoices choices() const = 0;
    // on: the progress bar in place of the time readouts; off: the reverse.
    virtual void showProgress(bool on) = 0;
    virtual void setProgressRange(int end) = 0;
    virtual void setProgress(int position) = 0;
    // Lets the window's messages through: the bar is painted, and a close request gets in.
    virtual void pumpMessages() = 0;
    virtual void showError(const std::string& text) = 0;
    virtual void setTitle(const std::string& title) = 0;
};
