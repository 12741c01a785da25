/*
 * The command line's SDL buffer size and JACK port choice are kept in file-level globals, written
 * and read with no lock.
 */
#include "platform/sound/OutputChoice.h"

namespace sound {

namespace {

std::uint32_t gBufferFrames = DefaultBufferFrames;
JackConnection gJackConnection;

}  // namespace

bool ValidBufferFrames(std::uint32_t frames) {
    // The bit test clears the lowest set bit, so it is zero only for a power of two: 256 & 255 is
    // 0, but 384 & 383 is 256.
    return frames >= MinBufferFrames && frames <= MaxBufferFrames && (frames & (frames - 1)) == 0;
}

void ChooseBufferFrames(std::uint32_t frames) {
    if (ValidBufferFrames(frames)) gBufferFrames = frames;
}

std::uint32_t ChosenBufferFrames() {
    return gBufferFrames;
}

bool ReadJackConnection(const std::string& text, JackConnection* out) {
    JackConnection c;
    if (text == "none") {
        c.kind = JackConnection::Kind::None;
    } else {
        const std::size_t comma = text.find(',');
        // Exactly one comma with a name on each side: ",R", "L," and "L,R,X" are refused, and *out
        // is left as it was.
        if (comma == std::string::npos || comma == 0 || comma + 1 == text.size() ||
            text.find(',', comma + 1) != std::string::npos)
            return false;
        c.kind = JackConnection::Kind::Ports;
        c.left = text.substr(0, comma);
        c.right = text.substr(comma + 1);
    }
    *out = c;
    return true;
}

void ChooseJackConnection(const JackConnection& connection) {
    gJackConnection = connection;
}

JackConnection ChosenJackConnection() {
    return gJackConnection;
}

}  // namespace sound
