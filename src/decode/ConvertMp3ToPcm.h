#pragma once
// Decodes a whole MPEG-1 Layer III file into a headerless 16-bit PCM file.
#include <string>

#include "decode/CodecList.h"
#include "decode/Mp3FrameInfo.h"

using ConversionProgressCallback = void (*)(float fraction, void* context);

// False after a message box, or without one when a close of the program was requested
// (sys::CloseRequested, looked at between chunks); true when the PCM file was written.
bool ConvertMp3ToPcm(const std::string& mp3Path, const std::string& pcmPath, CodecDriverId driverId,
                     Mp3FrameInfo& info, bool mixToMono, ConversionProgressCallback progress,
                     void* progressContext);
