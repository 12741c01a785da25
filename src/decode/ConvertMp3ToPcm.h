#pragma once
// Decodes a whole MPEG-1 Layer III file into a headerless 16-bit PCM file.
#include <cstdint>
#include <string>

#include "decode/CodecList.h"
#include "decode/Mp3FrameInfo.h"

using ConversionProgressCallback = void (*)(float fraction, void* context);

// The PCM file holds at most this many bytes: the player's byte positions are 32 bits.
constexpr std::uint64_t MaxPcmBytes = 0xFFFFFFFFu;

// What a conversion that returned true left behind, for a caller that must know.
struct ConversionReport {
    std::uint64_t pcmBytes = 0;  // bytes written to the PCM file, whole frames
    bool cut = false;            // the track was longer than MaxPcmBytes; the rest is left out
    bool writeFailed = false;    // the PCM file refused bytes: it is short of the track
    int writeError = 0;          // the system's reason (errno) when it did
};

// False after a message box, or without one when a close of the program was requested
// (sys::CloseRequested, looked at between chunks); true when the PCM file was written (also when it was cut at
// MaxPcmBytes, or short after a failed write: both shown in a box). A file that decodes to no
// sound at all is refused with a box, and no PCM file is left.
bool ConvertMp3ToPcm(const std::string& mp3Path, const std::string& pcmPath, CodecDriverId driverId,
                     Mp3FrameInfo& info, bool mixToMono, ConversionProgressCallback progress,
                     void* progressContext, ConversionReport* report = nullptr);
