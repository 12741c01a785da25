// Fuzzes the MP3 to PCM conversion on the libavcodec driver.
#include "FuzzConvert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::ConvertInput("FFmpeg", data, size);
}
