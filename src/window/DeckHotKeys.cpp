/*
 * Keeps the table of key combinations the dialog reserves while active, and registers, releases
 * and dispatches them. RegisterDeckHotKeys walks the table in order and adds the timecode-mode key
 * only when asked. UnregisterDeckHotKeys releases the table and that key, whatever was actually
 * registered. HandleDeckHotKey acts on Pick Up and Replace, flips four check boxes and steps the
 * timecode mode. It leaves every other id to the tick, which polls the keys itself.
 */
#include "window/DeckHotKeys.h"

#include "deck/Deck.h"
#include "deck/Needle.h"
#include "platform/ui/Dialog.h"
#include "window/ControlIds.h"
#include "window/DeckControls.h"

using ui::ModControl;
using ui::ModShift;

// The HK_ ids name no control; registering them only reserves their combinations, and their effect
// comes from the tick's key polling.
const std::array<DeckHotKey, 18> DeckHotKeys = {{
    {IDC_PICK_UP, ModControl, 'P'},
    {IDC_REPLACE, ModControl, 'R'},
    {IDC_JOG, ModControl, 'J'},
    {IDC_REVERSE_PLAY, ModControl, 'B'},
    {IDC_INVERT_PITCH, ModControl, 'I'},
    {IDC_QUARTZ_LOCK, ModControl, 'Q'},
    {IDC_START, 0, ui::VkSpace},
    {IDC_BEAT, 0, ui::VkTab},
    {HK_SHIFT_TAB, ModShift, ui::VkTab},
    {IDC_NUDGE, 0, ui::VkRight},
    {IDC_TWIST, 0, ui::VkLeft},
    {IDC_SET_CUE, ModControl, 'S'},
    {IDC_CUE, ModControl, 'C'},
    {HK_CTRL_SHIFT_S, ModControl | ModShift, 'S'},
    {HK_DOWN, 0, ui::VkDown},
    {HK_UP, 0, ui::VkUp},
    {HK_SHIFT_DOWN, ModShift, ui::VkDown},
    {HK_SHIFT_UP, ModShift, ui::VkUp},
}};

const DeckHotKey TimecodeModeHotKey = {HK_TIMECODE_MODE, ModControl, 'T'};

bool RegisterDeckHotKeys(ui::Dialog& dialog, bool timecode) {
    for (const DeckHotKey& key : DeckHotKeys) {
        // Stops at the first refusal and leaves the earlier keys held; Activate releases all of
        // them before it retries.
        if (!dialog.registerHotKey(key.id, key.modifiers, key.vk)) return false;
    }
    if (timecode) {
        const DeckHotKey& key = TimecodeModeHotKey;
        return dialog.registerHotKey(key.id, key.modifiers, key.vk);
    }
    return true;
}

bool UnregisterDeckHotKeys(ui::Dialog& dialog) {
    for (const DeckHotKey& key : DeckHotKeys) dialog.unregisterHotKey(key.id);
    // The timecode key is released even when it was never registered.
    dialog.unregisterHotKey(TimecodeModeHotKey.id);
    return true;
}

void HandleDeckHotKey(Deck& deck, ui::Dialog& dialog, int id) {
    switch (id) {
        case IDC_PICK_UP:
            // The buttons swap only when PickUp reports that the needle actually lifted.
            if (PickUp(deck)) ShowNeedleButtons(dialog, true);
            break;
        case IDC_REPLACE:
            if (Replace(deck)) ShowNeedleButtons(dialog, false);
            break;
        case IDC_JOG:
        case IDC_REVERSE_PLAY:
        case IDC_INVERT_PITCH:
        case IDC_QUARTZ_LOCK:
            // Inverts the shown state; the tick picks up the new check state at its next poll.
            dialog.setChecked(id, !dialog.isChecked(id));
            break;
        case HK_TIMECODE_MODE:
            // Outside timecode use the key does nothing, even if it is still registered.
            if (deck.timecode.on()) deck.timecode.mode = NextTimecodeMode(deck.timecode.mode);
            break;
        default:
            break;  // acts through the tick's polling, or belongs to nothing
    }
}
