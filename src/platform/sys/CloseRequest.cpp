/*
 * Turns SIGINT, SIGTERM and SIGHUP into an atomic flag plus a byte written to a self-pipe, so a
 * poll loop can wake on the read end. TakeCloseSignals drains the pipe, and RequestClose sets only
 * the flag without waking it.
 */
#include "platform/sys/CloseRequest.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace sys {

namespace {

std::atomic<bool> requested{false};
int pipeEnds[2] = {-1, -1};  // [0] read, [1] write; both non-blocking

// Signal context: only async-signal-safe work.
void OnCloseSignal(int) {
    // errno is saved and restored because write may change it under the interrupted code.
    const int saved = errno;
    requested.store(true);
    if (pipeEnds[1] >= 0) {
        const char byte = 1;
        const ssize_t n = ::write(pipeEnds[1], &byte, 1);  // a full pipe already holds a wake-up
        (void)n;
    }
    errno = saved;
}

}  // namespace

void InstallCloseSignals() {
    // Once the pipe exists, later calls return at once.
    if (pipeEnds[0] >= 0) return;
    // Without a pipe both ends stay -1: the handlers still set the flag, but nothing turns
    // readable.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) pipeEnds[0] = pipeEnds[1] = -1;
    struct sigaction action {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls the signal interrupted resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

bool CloseRequested() {
    return requested.load();
}

void RequestClose() {
    requested.store(true);
}

void ClearCloseRequest() {
    requested.store(false);
    TakeCloseSignals();
}

int CloseSignalDescriptor() {
    return pipeEnds[0];
}

bool TakeCloseSignals() {
    if (pipeEnds[0] < 0) return false;
    char buffer[64];
    bool any = false;
    while (::read(pipeEnds[0], buffer, sizeof buffer) > 0) any = true;
    return any;
}

}  // namespace sys
