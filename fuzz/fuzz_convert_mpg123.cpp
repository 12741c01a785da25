// Fuzzes the MP3 to PCM conversion on the libmpg123 driver.
#include "FuzzConvert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::ConvertInput("mpg123", data, size);
}
