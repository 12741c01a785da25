// Placeholder: no decoder yet. Replaced by the real converter.
#include "decode/ConvertMp3ToPcm.h"

bool ConvertMp3ToPcm(const std::string&, const std::string&, CodecDriverId, Mp3FrameInfo&, bool,
                     ConversionProgressCallback, void*) {
    return false;
}
