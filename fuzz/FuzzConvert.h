#pragma once
// The body of the conversion fuzzers: the input as an MP3 file, converted on the driver
// whose short name holds `driverName`, once as it is and once averaged to mono, into a
// scratch file. Checks that a conversion either fails or reports a sound format.
#include <cstdlib>
#include <cstring>

#include "FuzzInput.h"
#include "decode/CodecList.h"
#include "decode/ConvertMp3ToPcm.h"

namespace fuzz {

inline CodecDriverId FindDriver(const char* driverName) {
    CodecList list(WaveFormatMpegLayer3);
    list.enumerate();
    for (std::uint32_t i = 0; i < list.count(); ++i) {
        const CodecEntry* e = list.at(i);
        if (e->shortName && e->shortName->find(driverName) != std::string::npos) return e->driverId;
    }
    std::abort();  // the driver must be installed
}

inline int ConvertInput(const char* driverName, const std::uint8_t* data, std::size_t size) {
    Silence();
    static const CodecDriverId driver = FindDriver(driverName);
    const std::string& path = WriteInput(data, size);
    for (bool mono : {false, true}) {
        Mp3FrameInfo info;
        if (ConvertMp3ToPcm(path, PcmPath(), driver, info, mono, nullptr, nullptr)) {
            if (info.version != 1 || info.layer != 3 || info.channels < 1 || info.channels > 2)
                std::abort();
        }
    }
    return 0;
}

}  // namespace fuzz
