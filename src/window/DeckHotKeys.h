#pragma once
// The eighteen key combinations reserved for the deck while the dialog is active, and the
// six of them that act when their hot-key message arrives (the others act through the
// tick's polling of the keys). UI thread only.
#include <array>

namespace ui {
class Dialog;
}
struct Deck;

struct DeckHotKey {
    int id;
    unsigned modifiers;  // ui::Modifier bits
    int vk;
};

// In registration order.
extern const std::array<DeckHotKey, 18> DeckHotKeys;

// Ctrl+T, reserved after the eighteen only while the deck has a timecode record.
extern const DeckHotKey TimecodeModeHotKey;

// Registers the combinations in order (Ctrl+T last, with `timecode`); false at the first
// refusal (those before it stay registered), true when all are.
bool RegisterDeckHotKeys(ui::Dialog& dialog, bool timecode = false);
// Releases all eighteen (failures ignored). Returns true.
bool UnregisterDeckHotKeys(ui::Dialog& dialog);
// The hot-key message: Pick Up, Replace, a check box toggled, or (under timecode) the next
// timecode mode; any other id does nothing.
void HandleDeckHotKey(Deck& deck, ui::Dialog& dialog, int id);
