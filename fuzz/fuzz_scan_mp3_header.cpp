// Fuzzes the MP3 header scanner: any bytes give a header or a failure line, never a crash,
// a hang or a read outside a buffer; a found header always describes its own fields.
#include <cstdlib>

#include "FuzzInput.h"
#include "decode/ScanMp3Header.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Silence();
    Mp3FrameInfo info;
    if (ScanMp3Header(fuzz::WriteInput(data, size), info)) {
        if (info.version < 1 || info.version > 2 || info.layer < 1 || info.layer > 4 ||
            info.channelMode > 3 || info.emphasis > 3 || info.sampleRate == 0)
            std::abort();
    }
    return 0;
}
