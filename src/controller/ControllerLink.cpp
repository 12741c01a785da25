/*
 * Carries MIDI messages from the port threads to the controller mapping on the UI thread. Each
 * message, whether from a port or from inject, first feeds the deck's WheelFeed on the thread it
 * arrived on, then joins a mutex-guarded queue. At most one posted wake-up is pending at a time,
 * and when it runs on the UI thread it drains the whole queue into Controller::receive. Impl lives
 * in a shared_ptr so the port callback and the posted tasks hold only weak references and do
 * nothing once the link is gone.
 */
#include "controller/ControllerLink.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>

#include "audio/WheelFeed.h"
#include "controller/ChannelMessage.h"
#include "controller/Controller.h"
#include "deck/Deck.h"
#include "deck/FrameClock.h"

// enable_shared_from_this lets arrived make a weak pointer to itself for the posted task; this
// works only because impl_ is created by make_shared.
struct ControllerLink::Impl : std::enable_shared_from_this<ControllerLink::Impl> {
    Impl(ui::Dialog& dialog, Deck& deck, const ControllerMap& map, Post post)
        : controller(dialog, deck, map), post(std::move(post)) {}

    Controller controller;
    Post post;
    WheelFeed* wheel = nullptr;  // hears the jog wheel as messages arrive (null: none)
    std::mutex mutex;
    std::deque<midi::MidiMessage> queue;  // guarded by mutex
    std::atomic<bool> wakePending{false};
    std::unique_ptr<midi::MidiPorts> ports;

    // RtMidi's threads.
    void arrived(const midi::MidiMessage& m) {
        if (wheel != nullptr) {
            // Read on the arriving thread, before queuing, so the wheel hears motion without
            // waiting for the UI thread; a negative touch means the message says nothing about
            // touch.
            const WheelMessage w = ReadWheelMessage(controller.map(), m.bytes, m.size);
            if (w.touch >= 0) wheel->touch(w.touch == 1);
            if (w.turns != 0.0) wheel->turn(w.turns);
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            queue.push_back(m);
        }
        // One wake-up at a time is enough: it takes everything queued.
        if (wakePending.exchange(true)) return;
        // If the link is destroyed before the posted task runs, lock fails and the task does
        // nothing.
        std::weak_ptr<Impl> self = weak_from_this();
        post([self] {
            if (auto impl = self.lock()) impl->take();
        });
    }

    // UI thread.
    void take() {
        // Cleared before the swap: a message that arrives after the swap posts a new wake-up
        // instead of waiting in the queue unseen.
        wakePending = false;
        std::deque<midi::MidiMessage> taken;
        {
            std::lock_guard<std::mutex> lock(mutex);
            taken.swap(queue);
        }
        // Every message of the batch gets this one reading, taken when it left the queue.
        const double now = ClockMsNow();
        for (const midi::MidiMessage& m : taken) controller.receive(m.bytes, m.size, now);
    }
};

ControllerLink::ControllerLink(ui::Dialog& dialog, Deck& deck, const ControllerMap& map, Post post)
    : impl_(std::make_shared<Impl>(dialog, deck, map, std::move(post))) {
    // Null when the deck has no wheel feed; arrived then skips the wheel.
    impl_->wheel = deck.wheelFeed;
}

void ControllerLink::afterTick() {
    impl_->controller.afterTick();
}

ControllerLink::~ControllerLink() {
    impl_->ports.reset();  // no message arrives after this
}

void ControllerLink::inject(const midi::MidiMessage& message) {
    impl_->arrived(message);
}

void ControllerLink::start() {
    // Weak, so a callback still running on a port thread never keeps Impl alive; the destructor's
    // reset of ports stops further callbacks.
    std::weak_ptr<Impl> self = impl_;
    impl_->ports = std::make_unique<midi::MidiPorts>(impl_->controller.map().portFilter,
                                                     [self](const midi::MidiMessage& m) {
                                                         if (auto impl = self.lock())
                                                             impl->arrived(m);
                                                     });
    impl_->ports->setOpenedListener([](const std::string& name) {
        std::fprintf(stderr, "rezo77: controller input %s\n", name.c_str());
    });
    impl_->ports->start();
    midi::MidiPorts* ports = impl_->ports.get();
    impl_->controller.setLightSender(
        [ports](const std::vector<std::uint8_t>& message) { ports->send(message); });
    // The link still starts without a MIDI system; the ports go on looking.
    if (!ports->virtualPortOpen()) {
        std::fprintf(stderr,
                     "rezo77: no MIDI system found yet (neither the ALSA sequencer nor a JACK "
                     "server); still looking\n");
    }
}
