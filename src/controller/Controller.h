#pragma once
// A DJ controller playing the deck: each MIDI message goes through the mapping and becomes
// what the window's own controls do. Buttons press the dialog's push buttons (polled and
// latched by the deck tick, as a mouse press is), toggles and the needle act as their hot
// keys do, faders move the pitch sliders, and the jog wheel is a hand on the record
// (deck/JogWheel). After each tick the controller's lights are brought up to date.
// UI thread only.
#include <cstdint>
#include <functional>
#include <vector>

#include "controller/ControllerMap.h"

namespace ui {
class Dialog;
}
struct Deck;

class Controller {
  public:
    // Sends a message (1 to 3 bytes) to the controller's lights.
    using LightSender = std::function<void(const std::vector<std::uint8_t>&)>;

    Controller(ui::Dialog& dialog, Deck& deck, ControllerMap map);

    // One message as it arrived from a port (or a script), at platform time nowMs.
    void receive(const std::uint8_t* bytes, std::size_t size, double nowMs);
    // Called after every deck tick: presses that a tick has now seen may be let go, and the
    // lights follow the deck.
    void afterTick();
    void setLightSender(LightSender sender) { lights_ = std::move(sender); }
    const ControllerMap& map() const { return map_; }

  private:
    struct ButtonState {
        bool down = false;
        std::uint64_t pressTick = 0;  // the count of ticks when it went down
        bool releaseDue = false;      // let go before any tick saw the press
        int lit = -1;                 // the light as last sent: -1 unknown, 0 off, 1 on
    };
    void press(std::size_t index);
    void release(std::size_t index);
    void act(std::size_t index, bool down);
    void fader(const ControllerBinding& b, int value, int maxValue);
    bool lightOn(ControllerAction action) const;

    ui::Dialog& dialog_;
    Deck& deck_;
    ControllerMap map_;
    std::vector<ButtonState> buttons_;  // one per binding
    std::vector<int> msb_;              // cc14: the latest MSB per binding
    std::uint64_t ticks_ = 0;
    int shiftHolds_ = 0;
    LightSender lights_;
};

// Where a fader's value puts a slider of range [low, high]: the fader's top (the largest
// value) is the slider's top (its minimum), its centre the slider's centre.
int FaderPosition(int value, int maxValue, int low, int high);
