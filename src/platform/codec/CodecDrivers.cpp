// The one ordered table of installed MP3 decoder drivers. With no driver named, a stream
// opens on the first entry that can decode its format.
#include "platform/codec/CodecDriver.h"

namespace codec {

namespace {
const CodecDriver* const InstalledDrivers[] = {&Mpg123Driver, &FfmpegDriver};

std::span<const CodecDriver* const>& ActiveTable() {
    static std::span<const CodecDriver* const> table(InstalledDrivers);
    return table;
}
}  // namespace

std::span<const CodecDriver* const> DriverTable() {
    return ActiveTable();
}

ScopedDriverTable::ScopedDriverTable(std::span<const CodecDriver* const> table) {
    ActiveTable() = table;
}

ScopedDriverTable::~ScopedDriverTable() {
    ActiveTable() = std::span(InstalledDrivers);
}

}  // namespace codec
