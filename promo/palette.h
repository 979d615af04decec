// The promo's palette: a grey ramp for the texture, a blue ramp for the
// lettering, the three text colours of the band and the white separator.
#pragma once

#include <cstdint>

void SetUpPalette();
// Step s of a page's cross-fade: the new line's entry rises towards
// (31, 31, 62), the previous line's falls towards (0, 0, 1).
void SetFadeEntries(uint8_t pageColour, uint16_t step);
