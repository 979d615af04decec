// Our 8x8 glyphs for the character codes 0 to 127, in the style of the
// PC's ROM font: 8 bytes a glyph, top row first, bit 7 the leftmost pixel.
#pragma once

#include <cstdint>

extern const uint8_t RomFont[128 * 8];
