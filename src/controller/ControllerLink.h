#pragma once
// The real program's controller: the machine's MIDI ports (platform/midi) feeding the mapping
// on the UI thread. Messages are queued on RtMidi's threads and the UI thread is woken to take
// them, each stamped with the platform clock when it was taken off the queue. The dialog's
// procedure is wrapped so that the controller hears of every deck tick.
#include <functional>
#include <memory>

#include "controller/ControllerMap.h"
#include "platform/midi/MidiPorts.h"
#include "platform/ui/Dialog.h"

class ControllerLink {
  public:
    // Runs a function on the UI thread soon; callable from any thread.
    using Post = std::function<void(std::function<void()>)>;

    // Call before the dialog is created: it becomes the dialog's procedure, handing every
    // message to `inner` (the main dialog's procedure unless told otherwise).
    ControllerLink(ui::Dialog& dialog, const ControllerMap& map, Post post,
                   ui::DialogProc inner = {});
    ~ControllerLink();
    ControllerLink(const ControllerLink&) = delete;
    ControllerLink& operator=(const ControllerLink&) = delete;

    // Opens the ports (and keeps looking for new ones). Tells on stderr what it opened.
    void start();
    // A message as if it had just arrived from a port. Any thread.
    void inject(const midi::MidiMessage& message);

  private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};
