#pragma once
// The procedure of the main dialog: start-up and shut-down, the 33 ms timer, mouse buttons,
// activation with the hot keys, dropped files, and the few commands and hot keys that are
// not polled by the deck tick. UI thread only.

namespace ui {
class Dialog;
struct Message;
}  // namespace ui

// The deck's timer: id and period.
constexpr int DeckTimerId = 0;
constexpr unsigned TimerPeriodMs = 33;
// How long activation keeps trying to reserve the deck's keys.
constexpr unsigned HotKeyRetryMs = 3000;

// Returns whether the message was handled.
bool MainDialogProc(ui::Dialog& dialog, const ui::Message& message);

// For a process that ends without its loop's say (the window system went away and the
// toolkit exits): runs the shut-down sequence, so the temporary files go, unless the dialog
// has already posted its quit.
void ShutDownAtExit(ui::Dialog& dialog);
