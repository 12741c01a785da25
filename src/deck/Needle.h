#pragma once
// Lifting the needle and setting it down. On the window, Pick Up and Replace share one place
// and exactly one of them is visible: the window shows the one the deck's state asks for.
// UI thread only.
struct Deck;

// Lifts the needle (Pick Up). Returns false, changing nothing, when it is already lifted.
bool PickUp(Deck& deck);
// Sets the needle down (Replace, or a click on the record). Returns false, changing nothing,
// when it is down.
bool Replace(Deck& deck);
