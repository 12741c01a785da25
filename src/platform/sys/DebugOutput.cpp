/*
 * Sends every text, under one mutex, first to the listener, then to the active capture, then to
 * stderr when its kind asks for it. A capture without alsoStderr keeps the stderr copy back, for
 * problems too. A DebugCapture becomes the sink when built and steps down only if it is still the
 * current sink, so a newer capture takes over from an older one.
 */
#include "platform/sys/DebugOutput.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace sys {

struct DebugCapture::State {
    std::string text;
    bool alsoStderr = false;
};

namespace {
std::mutex gMutex;
DebugCapture::State* gCapture = nullptr;
std::function<void(const char*)> gListener;

std::atomic<bool> gDebugOnStderr{[] {
    // Read once, at static initialisation: only the exact value "1" turns debug output on.
    const char* value = std::getenv("REZO77_DEBUG");
    return value != nullptr && std::strcmp(value, "1") == 0;
}()};

void Output(const char* text, bool toStderr) {
    if (text == nullptr) return;
    std::lock_guard<std::mutex> lock(gMutex);
    // The listener runs under the lock, so it must not call these output functions itself.
    if (gListener) gListener(text);
    if (gCapture != nullptr) {
        gCapture->text += text;
        if (!gCapture->alsoStderr) return;
    }
    if (!toStderr) return;
    std::fputs(text, stderr);
    // Flushed at once so that text reaches stderr in call order.
    std::fflush(stderr);
}

}  // namespace

void OutputDebugText(const char* text) {
    Output(text, gDebugOnStderr.load());
}

void OutputProblemText(const char* text) {
    Output(text, true);
}

void SetDebugOnStderr(bool on) {
    gDebugOnStderr = on;
}

bool DebugOnStderr() {
    return gDebugOnStderr.load();
}

DebugCapture::DebugCapture(bool alsoStderr) : state_(new State) {
    state_->alsoStderr = alsoStderr;
    std::lock_guard<std::mutex> lock(gMutex);
    gCapture = state_;
}

DebugCapture::~DebugCapture() {
    {
        std::lock_guard<std::mutex> lock(gMutex);
        // Only the current sink is unregistered; a capture that was replaced leaves the newer one
        // in place.
        if (gCapture == state_) gCapture = nullptr;
    }
    delete state_;
}

std::string DebugCapture::text() const {
    std::lock_guard<std::mutex> lock(gMutex);
    return state_->text;
}

void DebugCapture::clear() {
    std::lock_guard<std::mutex> lock(gMutex);
    state_->text.clear();
}

void SetDebugListener(std::function<void(const char*)> listener) {
    std::lock_guard<std::mutex> lock(gMutex);
    gListener = std::move(listener);
}

}  // namespace sys
