// figure decode_speed_ratio_mpg123: ConvertMp3ToPcm on the libmpg123 driver over the ffmpeg
// command line, decoding the same 5-minute stereo MP3 (goal: at most 1.1).
#include "decode_speed_ratio_support.h"

int main() {
    return decodebench::SpeedRatioMain("mpg123", "decode_speed_ratio_mpg123");
}
