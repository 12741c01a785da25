#include "platform/qt/DisplayProbe.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QLibraryInfo>
#include <QString>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qtui {

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

bool PluginInstalled(const char* prefix) {
    const QDir dir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms");
    return !dir.entryList({QString("%1*").arg(prefix)}, QDir::Files).isEmpty();
}

// An open connection to the X server, kept from the probe until Qt holds its own.
struct HeldConnection {
    void* library = nullptr;
    void* connection = nullptr;
    void (*disconnect)(void*) = nullptr;
};
HeldConnection held;

// Connects to the X server the way the xcb plugin will (authorisation included), through
// libxcb loaded at run time; without libxcb there is no xcb plugin either. A server in the
// middle of a reset refuses for a moment, so a refusal is tried again a few times.
bool XServerAnswers(const std::string& display) {
    if (display.empty()) return false;
    if (held.connection != nullptr) return true;
    void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!xcb) return false;
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
    auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
    auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
    if (!connect || !hasError || !disconnect) {
        dlclose(xcb);
        return false;
    }
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (attempt > 0) usleep(100'000);
        void* connection = connect(display.c_str(), nullptr);
        if (connection == nullptr) continue;
        if (hasError(connection) == 0) {
            held = HeldConnection{xcb, connection, disconnect};
            return true;
        }
        disconnect(connection);
    }
    dlclose(xcb);
    return false;
}

bool WaylandAnswers(const std::string& display) {
    if (display.empty()) return false;
    std::string path = display;
    if (path.front() != '/') {
        const std::string runtime = Env("XDG_RUNTIME_DIR");
        if (runtime.empty()) return false;
        path = runtime + "/" + display;
    }
    sockaddr_un address{};
    if (path.size() >= sizeof(address.sun_path)) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return ok;
}

bool X11Usable() {
    return PluginInstalled("libqxcb") && XServerAnswers(Env("DISPLAY"));
}
bool WaylandUsable() {
    return PluginInstalled("libqwayland") && WaylandAnswers(Env("WAYLAND_DISPLAY"));
}

}  // namespace

void ReleaseDisplayProbe() {
    if (held.connection != nullptr) held.disconnect(held.connection);
    if (held.library != nullptr) dlclose(held.library);
    held = HeldConnection{};
}

bool DisplayReachable() {
    const std::string platforms = Env("QT_QPA_PLATFORM");
    if (platforms.empty()) return X11Usable() || WaylandUsable();
    // A list of platforms to try in order, each perhaps with options after a colon. Qt gives
    // up (and aborts) only when none of them starts, so one usable entry is enough.
    std::size_t start = 0;
    while (start <= platforms.size()) {
        std::size_t end = platforms.find(';', start);
        if (end == std::string::npos) end = platforms.size();
        std::string name = platforms.substr(start, end - start);
        name = name.substr(0, name.find(':'));
        for (const char* headless :
             {"offscreen", "minimal", "minimalegl", "vnc", "eglfs", "linuxfb", "vkkhrdisplay"}) {
            if (name == headless) return true;
        }
        if (name == "xcb" && X11Usable()) return true;
        if (name.rfind("wayland", 0) == 0 && WaylandUsable()) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace qtui
