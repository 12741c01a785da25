#include "platform/qt/SignalPipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace qtui {

namespace {

// The pipe's write end, for the signal handler.
volatile std::sig_atomic_t writeEnd = -1;

void OnSignal(int) {
    const int saved = errno;
    const char byte = 1;
    if (writeEnd >= 0) {
        const ssize_t n = write(writeEnd, &byte, 1);  // a full pipe already holds a wake-up
        (void)n;
    }
    errno = saved;
}

}  // namespace

struct SignalPipe::Impl {
    int fds[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier;
    struct sigaction previousInt {};
    struct sigaction previousTerm {};
    bool installed = false;
};

SignalPipe::SignalPipe(std::function<void()> onSignal) : impl_(std::make_unique<Impl>()) {
    if (pipe2(impl_->fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    writeEnd = impl_->fds[1];
    impl_->notifier = std::make_unique<QSocketNotifier>(impl_->fds[0], QSocketNotifier::Read);
    const int readEnd = impl_->fds[0];
    QObject::connect(impl_->notifier.get(), &QSocketNotifier::activated,
                     [readEnd, onSignal = std::move(onSignal)] {
                         char buffer[64];
                         bool any = false;
                         while (read(readEnd, buffer, sizeof buffer) > 0) any = true;
                         if (any) onSignal();
                     });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &impl_->previousInt);
    sigaction(SIGTERM, &action, &impl_->previousTerm);
    impl_->installed = true;
}

SignalPipe::~SignalPipe() {
    if (impl_->installed) {
        sigaction(SIGINT, &impl_->previousInt, nullptr);
        sigaction(SIGTERM, &impl_->previousTerm, nullptr);
    }
    writeEnd = -1;
    impl_->notifier.reset();
    for (int fd : impl_->fds) {
        if (fd >= 0) close(fd);
    }
}

}  // namespace qtui
