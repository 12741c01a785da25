#pragma once
// Colours as the drawing code writes them: 0x00BBGGRR (red in the low byte).
#include <cstdint>

namespace gfx {

using Colour = std::uint32_t;

constexpr Colour Rgb(unsigned red, unsigned green, unsigned blue) {
    return (red & 0xFFu) | ((green & 0xFFu) << 8) | ((blue & 0xFFu) << 16);
}
constexpr unsigned RedOf(Colour c) {
    return c & 0xFFu;
}
constexpr unsigned GreenOf(Colour c) {
    return (c >> 8) & 0xFFu;
}
constexpr unsigned BlueOf(Colour c) {
    return (c >> 16) & 0xFFu;
}

constexpr Colour Black = 0x000000;
constexpr Colour White = 0xFFFFFF;

}  // namespace gfx
