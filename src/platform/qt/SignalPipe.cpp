/*
 * Watches the read end of the close-signal descriptor with a QSocketNotifier and calls the
 * callback when that descriptor turns readable and signals are waiting.
 */
#include "platform/qt/SignalPipe.h"

#include <QSocketNotifier>

#include "platform/sys/CloseRequest.h"

namespace qtui {

struct SignalPipe::Impl {
    std::unique_ptr<QSocketNotifier> notifier;
};

SignalPipe::SignalPipe(std::function<void()> onSignal) : impl_(std::make_unique<Impl>()) {
    const int readEnd = sys::CloseSignalDescriptor();
    if (readEnd < 0) return;  // no handlers installed: the signals keep their usual effect
    impl_->notifier = std::make_unique<QSocketNotifier>(readEnd, QSocketNotifier::Read);
    QObject::connect(impl_->notifier.get(), &QSocketNotifier::activated,
                     [onSignal = std::move(onSignal)] {
                         // A wake-up that TakeCloseSignals finds empty calls nothing.
                         if (sys::TakeCloseSignals()) onSignal();
                     });
}

// Defined here, where Impl is complete, as unique_ptr requires.
SignalPipe::~SignalPipe() = default;

}  // namespace qtui
