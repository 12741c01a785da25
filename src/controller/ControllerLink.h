#pragma once
// The real program's controller: the machine's MIDI ports (platform/midi) feeding the mapping
// on the UI thread. Messages are queued on RtMidi's threads and the UI thread is woken to take
// them, each stamped with the deck's clock when it was taken off the queue.
#include <functional>
#include <memory>

#include "controller/ControllerMap.h"
#include "platform/midi/MidiPorts.h"
#include "platform/ui/Dialog.h"

struct Deck;

class ControllerLink {
  public:
    // Runs a function on the UI thread soon; callable from any thread.
    using Post = std::function<void(std::function<void()>)>;

    // The controller plays `deck` through `dialog`; the dialog's procedure calls afterTick
    // after every deck tick (see MainDialogProcFor).
    ControllerLink(ui::Dialog& dialog, Deck& deck, const ControllerMap& map, Post post);
    ~ControllerLink();
    ControllerLink(const ControllerLink&) = delete;
    ControllerLink& operator=(const ControllerLink&) = delete;

    // Opens the ports (and keeps looking for new ones). Tells on stderr what it opened.
    void start();
    // A message as if it had just arrived from a port. Any thread.
    void inject(const midi::MidiMessage& message);
    // After a deck tick: the controller's presses and lights follow it. UI thread.
    void afterTick();

  private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};
