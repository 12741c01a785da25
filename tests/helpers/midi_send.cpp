// A MIDI controller stand-in for the end-to-end tests: a JACK MIDI output that plays what stdin
// says, one action a line:
//   B1 B2 [B3]   a message in hex bytes
//   wait S       S seconds (decimal) pass
// rezo77-midi-send PORT [TIMEOUT_S]: connects to the first input port whose name contains
//   PORT, waiting up to TIMEOUT_S (default 10) for it to appear.
// rezo77-midi-send --virtual NAME: a port of its own, named NAME, for others to open.
// Exit code 0 when everything was sent, 1 when the port never appeared or JACK is not there.
#include <RtMidi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: rezo77-midi-send PORT [TIMEOUT_S] < actions\n");
        return 2;
    }
    const std::string wanted = argv[1];
    const double timeout = argc > 2 && wanted != "--virtual" ? std::atof(argv[2]) : 10.0;
    try {
        RtMidiOut out(RtMidi::UNIX_JACK, "rezo77-midi-send");
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::milliseconds(static_cast<long>(timeout * 1000));
        bool open = false;
        if (wanted == "--virtual") {
            out.openVirtualPort(argc > 2 ? argv[2] : "controller");
            open = true;
        }
        while (!open && std::chrono::steady_clock::now() < until) {
            for (unsigned i = 0; i < out.getPortCount(); ++i) {
                if (out.getPortName(i).find(wanted) != std::string::npos) {
                    out.openPort(i, "out");
                    open = true;
                    break;
                }
            }
            if (!open) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!open) {
            std::fprintf(stderr, "rezo77-midi-send: no port with \"%s\"\n", wanted.c_str());
            return 1;
        }
        // A new connection carries events from a later cycle of the server on: what is sent at
        // once may be lost.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::string line;
        auto next = std::chrono::steady_clock::now();
        while (std::getline(std::cin, line)) {
            std::istringstream words(line.substr(0, line.find('#')));
            std::string first;
            if (!(words >> first)) continue;
            if (first == "wait") {
                double seconds = 0;
                words >> seconds;
                // Paced from the previous wait's end, so that a long sequence does not drift;
                // after a pause for input, from now.
                const auto now = std::chrono::steady_clock::now();
                if (now - next > std::chrono::milliseconds(50)) next = now;
                next += std::chrono::microseconds(static_cast<long>(seconds * 1e6));
                std::this_thread::sleep_until(next);
                continue;
            }
            std::vector<unsigned char> message{
                static_cast<unsigned char>(std::strtoul(first.c_str(), nullptr, 16))};
            std::string byte;
            while (words >> byte) {
                message.push_back(
                    static_cast<unsigned char>(std::strtoul(byte.c_str(), nullptr, 16)));
            }
            out.sendMessage(&message);
        }
        // Let JACK deliver the last messages before the client goes.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } catch (const RtMidiError& e) {
        std::fprintf(stderr, "rezo77-midi-send: %s\n", e.getMessage().c_str());
        return 1;
    }
    return 0;
}
