#pragma once
// Lifting the needle and setting it down: Pick Up and Replace share one place on the
// dialog, and exactly one of them is visible. UI thread only.

namespace ui {
class Dialog;
}

// Lifts the needle (Pick Up); nothing when it is already lifted.
void PickUp(ui::Dialog& dialog);
// Sets the needle down (Replace, or a click on the record); nothing when it is down.
void Replace(ui::Dialog& dialog);
