#include "platform/sys/DebugOutput.h"

#include <cstdio>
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
}  // namespace

void OutputDebugText(const char* text) {
    if (text == nullptr) return;
    std::lock_guard<std::mutex> lock(gMutex);
    if (gListener) gListener(text);
    if (gCapture != nullptr) {
        gCapture->text += text;
        if (!gCapture->alsoStderr) return;
    }
    std::fputs(text, stderr);
    std::fflush(stderr);
}

DebugCapture::DebugCapture(bool alsoStderr) : state_(new State) {
    state_->alsoStderr = alsoStderr;
    std::lock_guard<std::mutex> lock(gMutex);
    gCapture = state_;
}

DebugCapture::~DebugCapture() {
    {
        std::lock_guard<std::mutex> lock(gMutex);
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
