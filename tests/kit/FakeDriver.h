/*
 * Tests build drivers with FakeDriver and hand them to a FakeDrivers, which installs them as the
 * driver table and points the shared script pointer at its own FakeScript. The codec manager then
 * calls FakeEnabled and FakeOpen, which read and record into that script. FakeOpen hands out a
 * FakeDecoder whose decode and finish append scripted PCM and count calls. All of these
 * dereference the shared pointer, so they may only run while a FakeDrivers lives.
 */
#pragma once
// Stand-in codec drivers for the tests: they record what the codec manager hands them and
// return scripted PCM, so a test can see chunk sizes, the end call and exact samples.
#include <array>
#include <memory>
#include <vector>

#include "platform/codec/CodecDriver.h"
#include "platform/codec/CodecManager.h"

namespace decodetest {

struct FakeScript {
    bool enabled = true;
    std::uint32_t openResult = codec::MMSYSERR_NOERROR;
    std::vector<std::int16_t> pcmPerChunk;  // appended after every decode call
    std::vector<std::int16_t> pcmAtEnd;     // appended by finish
    // What happened:
    std::vector<std::size_t> chunkSizes;
    int finishCalls = 0;
    int opens = 0;
    codec::PcmShape shape;
};

// One script shared by every fake driver and decoder, null outside a FakeDrivers.
inline FakeScript*& CurrentScript() {
    static FakeScript* script = nullptr;
    return script;
}

class FakeDecoder final : public codec::DriverDecoder {
  public:
    // The input bytes are ignored and pcmPerChunk is appended on every call: three calls with a
    // four-sample pcmPerChunk add twelve samples.
    void decode(const std::uint8_t*, std::size_t size, std::vector<std::int16_t>& pcm) override {
        FakeScript& s = *CurrentScript();
        s.chunkSizes.push_back(size);
        pcm.insert(pcm.end(), s.pcmPerChunk.begin(), s.pcmPerChunk.end());
    }
    void finish(std::vector<std::int16_t>& pcm) override {
        FakeScript& s = *CurrentScript();
        ++s.finishCalls;
        pcm.insert(pcm.end(), s.pcmAtEnd.begin(), s.pcmAtEnd.end());
    }
};

inline bool FakeEnabled() {
    return CurrentScript()->enabled;
}

inline std::uint32_t FakeOpen(const codec::PcmShape& shape,
                              std::unique_ptr<codec::DriverDecoder>& decoder) {
    FakeScript& s = *CurrentScript();
    ++s.opens;
    s.shape = shape;
    // A failing openResult still counts the open and records the shape, but no decoder is made.
    if (s.openResult != codec::MMSYSERR_NOERROR) return s.openResult;
    decoder = std::make_unique<FakeDecoder>();
    return codec::MMSYSERR_NOERROR;
}

inline constexpr std::array<std::uint16_t, 2> FakeMp3Tags = {codec::WAVE_FORMAT_PCM,
                                                             codec::WAVE_FORMAT_MPEGLAYER3};
inline constexpr std::array<std::uint16_t, 2> FakeTwiceTags = {codec::WAVE_FORMAT_MPEGLAYER3,
                                                               codec::WAVE_FORMAT_MPEGLAYER3};
inline constexpr std::array<std::uint16_t, 1> FakePcmTags = {codec::WAVE_FORMAT_PCM};

inline codec::CodecDriver FakeDriver(const char* shortName, std::uint32_t support,
                                     std::span<const std::uint16_t> tags) {
    return {shortName, "Fake long name", "", "", "", support, tags, &FakeEnabled, &FakeOpen};
}

// Installs a table of fake drivers and a script while it lives.
class FakeDrivers {
  public:
    explicit FakeDrivers(std::vector<codec::CodecDriver> drivers) : drivers_(std::move(drivers)) {
        // pointers_ holds addresses into drivers_, so drivers_ must not change size after this
        // loop.
        for (const auto& d : drivers_) pointers_.push_back(&d);
        table_ = std::make_unique<codec::ScopedDriverTable>(pointers_);
        CurrentScript() = &script;
    }
    // The pointer is cleared in the body, before members are destroyed in reverse order: table_,
    // then pointers_, drivers_ and script.
    ~FakeDrivers() { CurrentScript() = nullptr; }
    FakeScript script;

  private:
    std::vector<codec::CodecDriver> drivers_;
    std::vector<const codec::CodecDriver*> pointers_;
    std::unique_ptr<codec::ScopedDriverTable> table_;
};

}  // namespace decodetest
