// Placeholder: loads nothing. Replaced by the track loading.
#include "decode/LoadTrack.h"

bool LoadTrack(ui::Dialog&, const std::string&) {
    return false;
}
