#include "main/SetRecording.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/sound/SetRecorder.h"

SetRecording::~SetRecording() {
    if (!started_) return;
    sound::TheSetRecorder().stop();
    // A run that never played (a display that is not there, a start-up that failed) leaves
    // no empty recording behind to stand in the way of the next try.
    if (sound::TheSetRecorder().written() == 0) std::remove(path_.c_str());
}

int SetRecording::start() {
    if (path_.empty() || started_) return 0;
    const int code = sound::TheSetRecorder().start(path_);
    if (code == EEXIST) {
        std::fprintf(stderr, "rezo77: %s exists; --record never overwrites a file\n",
                     path_.c_str());
        return 2;
    }
    if (code != 0) {
        std::fprintf(stderr, "rezo77: cannot record to %s: %s\n", path_.c_str(),
                     std::strerror(code));
        return 2;
    }
    started_ = true;
    return 0;
}
