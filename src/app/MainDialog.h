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
