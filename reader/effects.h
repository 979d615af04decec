// The fire and the palette effects.
#pragma once

#include <cstdint>

// Seeds the bottom row if `seed`, then one averaging pass of 25600 cells
// from `start` down towards offset 0.
void FireStep(bool seed, uint16_t start);
// Fire ramps (black, red, yellow, white) and the 16 text colours.
void SetupPalette();
// Every entry := SavedPalette * factor / 64.
void ScalePalette(uint8_t factor);
// The 64 opening frames, fading in from black.
void IntroFadeIn();
