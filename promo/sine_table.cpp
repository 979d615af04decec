/*
 * Fills SineTable with rounded 256 x sine values; `i % 256` makes entries 256 to 319 copy 0 to 63.
 */
#include "promo/sine_table.h"

#include <cmath>
#include <numbers>

int16_t SineTable[kSineEntries];

void BuildSineTable() {
  for (int i = 0; i < kSineEntries; ++i) {
    double angle = 2.0 * std::numbers::pi * (i % 256) / 256.0;
    SineTable[i] = static_cast<int16_t>(std::lround(256.0 * std::sin(angle)));
  }
}
