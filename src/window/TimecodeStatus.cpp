#include "window/TimecodeStatus.h"

#include "audio/TimecodeFeed.h"
#include "deck/Deck.h"
#include "platform/ui/Dialog.h"
#include "window/DeckControls.h"

std::string TimecodeStatusText(TimecodeMode mode, const RecordSignal& record) {
    std::string text = std::string(" [timecode ") + TimecodeModeName(mode) + ": ";
    if (!record.locked) {
        text += "no signal";
    } else if (mode == TimecodeMode::Absolute && !record.hasPlace) {
        text += "locked, place unread";  // steering as in relative mode meanwhile
    } else {
        text += "locked";
    }
    return text + "]";
}

void ShowTimecodeStatus(ui::Dialog& dialog, const Deck& deck) {
    if (!deck.timecode.on()) return;
    // The caption's own title: what the caption says unless it is what this last made it.
    static std::string title;
    static std::string lastCaption;
    if (dialog.title() != lastCaption) title = dialog.title();
    const std::string caption =
        title + TimecodeStatusText(deck.timecode.mode, ReadRecordSignal(*deck.timecode.feed));
    if (caption != dialog.title()) dialog.setTitle(caption);
    lastCaption = caption;
}
