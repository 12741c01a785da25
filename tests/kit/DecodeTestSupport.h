#pragma once
// Helpers of the decoder tests: a scratch folder, byte files, PCM files, the committed MP3
// fixtures, the message boxes and debug lines a conversion shows.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "decode/CodecList.h"
#include "kit/ScratchFolder.h"
#include "platform/ui/MessageBox.h"

namespace decodetest {

using ::ScratchFolder;

inline std::string Fixture(const std::string& name) {
    return std::string(REZO77_SOURCE_DIR) + "/tests/fixtures/" + name;
}

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::int16_t> ReadPcm(const std::string& path) {
    std::vector<std::uint8_t> bytes = ReadBytes(path);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return samples;
}

struct ShownBox {
    std::string caption;
    std::string text;
    unsigned icon = 0;
    bool owned = false;
};

// Records every message box shown while it lives.
class MessageBoxRecorder {
  public:
    MessageBoxRecorder() {
        previous_ = ui::SetMessageBoxHandler(
            [this](const std::string& caption, const std::string& text, unsigned icon, bool owned) {
                boxes.push_back({caption, text, icon, owned});
            });
    }
    ~MessageBoxRecorder() { ui::SetMessageBoxHandler(std::move(previous_)); }
    std::vector<ShownBox> boxes;

  private:
    ui::MessageBoxHandler previous_;
};

// The driver id whose short name contains `part` (0 when none does).
inline CodecDriverId DriverNamed(const std::string& part) {
    CodecList list(WaveFormatMpegLayer3);
    list.enumerate();
    for (std::uint32_t i = 0; i < list.count(); ++i) {
        const CodecEntry* entry = list.at(i);
        if (entry->shortName && entry->shortName->find(part) != std::string::npos)
            return entry->driverId;
    }
    return 0;
}

}  // namespace decodetest
