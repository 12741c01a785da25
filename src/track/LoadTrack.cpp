#include "track/LoadTrack.h"

#include <cmath>
#include <cstring>
#include <filesystem>

#include "audio/DeckPlayer.h"
#include "deck/Deck.h"
#include "decode/ConvertMp3ToPcm.h"
#include "decode/ReversedFile.h"
#include "platform/sys/CloseRequest.h"
#include "platform/sys/DebugOutput.h"
#include "platform/sys/FileProblem.h"
#include "platform/sys/FileRemoval.h"
#include "record/RecordImage.h"
#include "track/TempPaths.h"

namespace {

constexpr int ProgressEnd = 200;
constexpr std::size_t MaxTitleNameLength = 255;

// A load runs inside one message; the message boxes it may show let others through, and a
// file dropped then must not start a second load over the first.
bool loading = false;

// The file name without its folder and extension, as the title shows it.
std::string TrackName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
    if (name.size() > MaxTitleNameLength) name.resize(MaxTitleNameLength);
    return name;
}

// The system's reason why the track cannot be read, when there is one, for the debug output.
void ReportUnreadableTrack(const std::string& path) {
    const std::string problem = sys::FileProblem(path);
    if (problem.empty()) return;  // readable: the converter's box says what was wrong with it
    sys::OutputProblemText(("Cannot read " + path + ": " + problem + "\n").c_str());
}

// A temporary file could not be written whole (the disk is full, say): the user is told, the
// debug output says where and why, and the load ends as a failed one, with no half track left
// for the deck to open.
bool FailWrite(TrackLoadView& view, int reason) {
    view.showError("Can't write to output file\n");
    const std::string folder = std::filesystem::path(forwardTempPath).parent_path().string();
    const std::string line = "Can't write the track's temporary files in " + folder + ": " +
                             (reason != 0 ? std::strerror(reason) : "unknown reason") + "\n";
    sys::OutputProblemText(line.c_str());
    sys::RemoveFile(forwardTempPath);
    sys::RemoveFile(reversedTempPath);
    return false;
}

}  // namespace

bool TrackLoading() {
    return loading;
}

void ShowConversionProgress(float fraction, void* progressBar) {
    auto* view = static_cast<TrackLoadView*>(progressBar);
    view->setProgress(static_cast<int>(fraction * 100.0f));
    view->pumpMessages();
}

bool LoadTrack(Deck& deck, TrackLoadView& view, const std::string& mp3Path) {
    if (loading) return false;
    loading = true;
    struct Done {
        ~Done() { loading = false; }
    } done;

    view.showProgress(true);
    deckPlayer.close();
    sys::RemoveFile(forwardTempPath);
    sys::RemoveFile(reversedTempPath);
    view.setProgressRange(ProgressEnd);
    view.setProgress(0);

    // The choices cannot change while the load runs: the window holds the user's input back.
    const TrackChoices choices = view.choices();

    Mp3FrameInfo info;
    ConversionReport conversion;
    if (!ConvertMp3ToPcm(mp3Path, forwardTempPath, choices.driverId, info, choices.mixToMono,
                         ShowConversionProgress, &view, &conversion)) {
        ReportUnreadableTrack(mp3Path);
        return false;
    }
    // The converter has shown its own box; a forward file short of the track is no track.
    if (conversion.writeFailed) return FailWrite(view, conversion.writeError);

    const ReversalResult reversal =
        WriteReversedFile(forwardTempPath, reversedTempPath, info.channels * 2,
                          [&view](std::uint32_t reversedBytes, std::uint32_t length) {
                              const double share = static_cast<double>(reversedBytes) / length;
                              view.setProgress(static_cast<int>(100.0 + 90.0 * share));
                              view.pumpMessages();
                          });
    if (sys::CloseRequested()) return false;  // the shut-down that follows removes the files
    // Without a whole reversed file there is no deck to open: a shorter one would play silence
    // or start backwards play mid-track.
    if (!reversal.opened || reversal.written != reversal.length)
        return FailWrite(view, reversal.error);

    deck.recordBitmap.reset();
    deck.recordBitmap = BuildRecordImageOfSize(forwardTempPath, choices.platterWidth,
                                               choices.platterHeight, deck.deckGeometry);
    view.setProgress(ProgressEnd);

    deckPlayer.open(forwardTempPath, reversedTempPath, reversal.length, info.sampleRate, 16,
                    info.channels);
    deckPlayer.setPan(choices.pan);

    deck.platter.motorOn = false;
    deckPlayer.setSpeed(0.0f);
    deckPlayer.start();
    deck.platter.cuePoint = 0.0f;

    view.setTitle("REZO77 - " + TrackName(mp3Path));
    view.showProgress(false);
    return true;
}
