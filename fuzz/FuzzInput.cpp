/*
 * Keeps two scratch files named by the process id, in TMPDIR (or /tmp when unset or empty): the
 * input as .mp3 and an output .pcm, each path built once and cached. WriteInput overwrites the
 * .mp3 with each input and, on its first call, arranges removal of both files at exit. Silence
 * installs a do-nothing message box handler and a debug capture once, then clears the capture on
 * every call.
 */
#include "FuzzInput.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/sys/DebugOutput.h"
#include "platform/ui/MessageBox.h"

namespace fuzz {

namespace {
std::string ScratchFile(const char* suffix) {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder != nullptr && *folder ? folder : "/tmp") + "/rezo77-fuzz-" +
           std::to_string(::getpid()) + suffix;
}

const std::string& ScratchPath() {
    static const std::string path = ScratchFile(".mp3");
    return path;
}

void RemoveScratchFiles() {
    std::remove(ScratchPath().c_str());
    std::remove(PcmPath().c_str());
}
}  // namespace

const std::string& PcmPath() {
    static const std::string path = ScratchFile(".pcm");
    return path;
}

const std::string& WriteInput(const std::uint8_t* data, std::size_t size) {
    static const bool cleanUp = std::atexit(RemoveScratchFiles) == 0;
    (void)cleanUp;
    const std::string& path = ScratchPath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    // An empty input skips the write and leaves an empty file.
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
    return path;
}

void Silence() {
    static sys::DebugCapture* capture = [] {
        ui::SetMessageBoxHandler([](const std::string&, const std::string&, unsigned, bool) {});
        return new sys::DebugCapture(false);  // lives for the whole run
    }();
    capture->clear();
}

}  // namespace fuzz
