#pragma once
// A load as the main dialog shows it: the channel radios and the codec list give the choices,
// the progress bar stands in for the time readouts, errors come in a box. UI thread only.
#include "track/TrackLoadView.h"

namespace ui {
class Dialog;
}

class TrackLoadDialog : public TrackLoadView {
  public:
    explicit TrackLoadDialog(ui::Dialog& dialog) : dialog_(dialog) {}
    TrackChoices choices() const override;
    void showProgress(bool on) override;
    void setProgressRange(int end) override;
    void setProgress(int position) override;
    void pumpMessages() override;
    void showError(const std::string& text) override;
    void setTitle(const std::string& title) override;

  private:
    ui::Dialog& dialog_;
};
