#pragma once
// How the outputs open, as the user chose it on the command line: the SDL device buffer and
// where JACK's output ports go. Set on the UI thread before a device opens; read when it
// opens.
#include <cstdint>
#include <string>

namespace sound {

// The SDL device buffer in frames at 44100 Hz: a power of two (SDL 2.26 overruns its
// callback's buffer for some other sizes), MinBufferFrames .. MaxBufferFrames. Chosen by
// measurement: a change of speed is heard within 12 ms at 256 frames (5.8 ms a buffer), and
// the audio thread's wake-ups still cost the program well under 2 % of a core.
constexpr std::uint32_t DefaultBufferFrames = 256;
constexpr std::uint32_t MinBufferFrames = 64;
constexpr std::uint32_t MaxBufferFrames = 8192;

// True for a size the SDL output takes.
bool ValidBufferFrames(std::uint32_t frames);
// From the next device opened on; an invalid size is ignored.
void ChooseBufferFrames(std::uint32_t frames);
std::uint32_t ChosenBufferFrames();

// Where the JACK output's two ports are connected once it runs.
struct JackConnection {
    enum class Kind { PhysicalPlayback, None, Ports };
    Kind kind = Kind::PhysicalPlayback;  // the first two physical playback ports
    std::string left, right;             // Kind::Ports: the full port names
};

// Reads "none" or "PORT,PORT" (the left port, then the right); false when it is neither.
bool ReadJackConnection(const std::string& text, JackConnection* out);
void ChooseJackConnection(const JackConnection& connection);
JackConnection ChosenJackConnection();

}  // namespace sound
