#include "FuzzInput.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/sys/DebugOutput.h"
#include "platform/ui/MessageBox.h"

namespace fuzz {

namespace {
std::string& ScratchPath() {
    static std::string path = [] {
        const char* folder = std::getenv("TMPDIR");
        std::string p = std::string(folder != nullptr && *folder ? folder : "/tmp") +
                        "/rezo77-fuzz-" + std::to_string(::getpid()) + ".mp3";
        std::atexit([] { std::remove(ScratchPath().c_str()); });
        return p;
    }();
    return path;
}
}  // namespace

const std::string& WriteInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = ScratchPath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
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
