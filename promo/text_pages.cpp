#include "promo/text_pages.h"

#include "machine/services.h"

void RecolourBand(uint8_t wipe, uint8_t keep) {
  for (int offset = kBandStart; offset < kBandEnd; ++offset) {
    uint8_t& pixel = ScreenMemory[offset];
    if (pixel == wipe) {
      pixel = 0;
    } else if (pixel != 0) {
      pixel = keep;
    }
  }
}

void DrawPageText(uint8_t colour, uint8_t previous, const uint8_t* line) {
  int length = line[0];
  int left = (320 - 8 * length) / 2;
  auto overlap = static_cast<uint8_t>(previous + colour);
  for (int i = 1; i <= length; ++i) {
    for (int row = 0; row < 8; ++row) {
      uint8_t bits = RomGlyphRow(line[i], static_cast<uint8_t>(row));
      // Each row sits one pixel further left than the one above it, so the
      // line leans to the right.
      int base = 320 * (kTextTopRow + row) + left + 8 * i - row;
      for (int column = 0; column < 8; ++column) {
        if ((bits & (0x80 >> column)) == 0) continue;
        uint8_t& pixel = ScreenMemory[base + column];
        pixel = pixel == previous ? overlap : colour;
      }
    }
  }
}
