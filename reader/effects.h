// The fire and the palette effects.
#pragma once

#include <cstdint>

#include "draw/buffers.h"

// The reader's fire is seeded and cooled from its last row, column 6, up.
inline constexpr uint16_t kFireSeedStart = RowStart(kFireRows - 1, 6);
// The fire's rows 0 to 87 are shown behind the text from this frame row on.
inline constexpr int kFireTopRow = 103;
inline constexpr int kFireRowsShown = kStatusBarRow - kFireTopRow;  // 88

// Seeds the bottom row if `seed`, then one averaging pass of 25600 cells
// from `start` down towards offset 0.
void FireStep(bool seed, uint16_t start);
// Fire ramps (black, red, yellow, white) and the 16 text colours.
void SetupPalette();
// Every entry := SavedPalette * factor / 64.
void ScalePalette(uint8_t factor);
