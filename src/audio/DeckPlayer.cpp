// Placeholder: a deck with no track. Replaced by the real player.
#include "audio/DeckPlayer.h"

class PcmStream {};

DeckPlayer deckPlayer;

DeckPlayer::DeckPlayer() = default;
DeckPlayer::~DeckPlayer() = default;
bool DeckPlayer::open(const std::string&, const std::string&, std::uint32_t, std::uint32_t,
                      std::uint32_t, std::uint32_t) {
    return true;
}
bool DeckPlayer::close() { return true; }
bool DeckPlayer::start() { return false; }
bool DeckPlayer::stop() { return true; }
bool DeckPlayer::isStarted() const { return started_; }
bool DeckPlayer::isSounding() const { return false; }
bool DeckPlayer::setSpeed(float) { return true; }
double DeckPlayer::position() const { return 0.0; }
bool DeckPlayer::setPosition(float) { return false; }
bool DeckPlayer::setPan(float) { return false; }
double DeckPlayer::lengthSeconds() const { return 0.0; }
bool DeckPlayer::service() { return true; }
