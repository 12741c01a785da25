#pragma once
// The sound side of the turntable: a forward and a reversed PCM file of one track, played
// at the platter's signed speed, swapping streams at the mirrored position when the
// direction changes. UI thread only.
#include <cstdint>
#include <memory>
#include <string>

class PcmStream;

class DeckPlayer {
  public:
    DeckPlayer();
    ~DeckPlayer();
    DeckPlayer(const DeckPlayer&) = delete;
    DeckPlayer& operator=(const DeckPlayer&) = delete;

    bool open(const std::string& forwardPath, const std::string& reversePath,
              std::uint32_t lengthBytes, std::uint32_t sampleRate, std::uint32_t bitsPerSample,
              std::uint32_t channels);
    bool close();
    bool start();
    bool stop();
    bool isStarted() const;
    bool isSounding() const;
    bool setSpeed(float rpm);
    double position() const;  // 0..1 of the track; 0.0 with no track
    bool setPosition(float fraction);
    bool setPan(float pan);
    double lengthSeconds() const;  // 0.0 with no track or an empty one
    bool service();

    std::int32_t rateHz() const { return rateHz_; }
    std::uint32_t sampleRate() const { return sampleRate_; }
    float referenceRpm() const { return referenceRpm_; }

  private:
    // lengthBytes_ minus the live stream's position, taken as at least one frame.
    std::uint32_t mirrorOf(PcmStream& live) const;
    // Plays the stream of the live direction when the rate there is audible.
    void startLiveStream();

    std::unique_ptr<PcmStream> forwardStream_;
    std::unique_ptr<PcmStream> reverseStream_;
    std::uint32_t lengthBytes_ = 0;
    std::uint32_t sampleRate_ = 0;
    std::uint32_t bitsPerSample_ = 0;
    std::uint32_t channels_ = 0;
    std::uint32_t blockAlign_ = 0;
    std::int32_t rateHz_ = 0;
    bool started_ = false;
    bool forwardLive_ = true;
    float referenceRpm_ = 45.0f;
};

// The one player of the program; closed once more at exit.
extern DeckPlayer deckPlayer;
