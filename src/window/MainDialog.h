#pragma once
// The procedure of the main dialog: start-up and shut-down, the 33 ms timer, mouse buttons,
// activation with the hot keys, dropped files, and the few commands and hot keys that are
// not polled by the deck tick. UI thread only.

#include <functional>

#include "platform/ui/Dialog.h"

struct Deck;

// The deck's timer: id and period.
constexpr int DeckTimerId = 0;
constexpr unsigned TimerPeriodMs = 33;
// How long activation keeps trying to reserve the deck's keys.
constexpr unsigned HotKeyRetryMs = 3000;

// The procedure of the dialog that plays `deck`. Returns whether the message was handled.
bool MainDialogProc(Deck& deck, ui::Dialog& dialog, const ui::Message& message);

// The same as a dialog's procedure; `afterTick`, when given, runs after every deck tick and
// its readouts (the controller's lights, a scripted session's log).
ui::DialogProc MainDialogProcFor(Deck& deck, std::function<void()> afterTick = {});

// For a process that ends without its loop's say (the window system went away and the
// toolkit exits): runs the shut-down sequence, so the temporary files go, unless the dialog
// has already posted its quit.
void ShutDownAtExit(ui::Dialog& dialog);
