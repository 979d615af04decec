/*
 * Loads the palette in runs: a grey ramp over entries 0 to 128 and a blue ramp over 129 to 254,
 * after which 0 and 1 go black, 3 and 255 are set; SetFadeEntries then moves colours 1 and 2 in
 * opposite directions.
 */
#include "promo/palette.h"

#include "machine/services.h"

void SetUpPalette() {
  uint8_t greys[129 * 3];
  for (int e = 0; e <= 128; ++e) {
    // Six-bit levels: entry 128 gives 32, entry 4 gives 1.
    auto grey = static_cast<uint8_t>(e / 4);
    greys[e * 3] = grey;
    greys[e * 3 + 1] = grey;
    greys[e * 3 + 2] = grey;
  }
  SetPaletteRun(0, greys, 129);

  // Red and green go out as 64 to 79; the DAC keeps their low six bits, so
  // the ramp runs from (0, 0, 32) to (15, 15, 63).
  uint8_t blues[126 * 3];
  for (int e = 129; e <= 254; ++e) {
    auto redGreen = static_cast<uint8_t>(e / 8 + 48);
    uint8_t* triple = &blues[(e - 129) * 3];
    triple[0] = redGreen;
    triple[1] = redGreen;
    triple[2] = static_cast<uint8_t>(e / 4);
  }
  SetPaletteRun(129, blues, 126);

  // Written after the grey ramp so page colour 1 starts unlit; entry 3 is the sum colour where
  // both lines overlap.
  const uint8_t black[6] = {};
  SetPaletteRun(0, black, 2);
  SetPaletteEntry(3, 31, 31, 63);
  SetPaletteEntry(255, 63, 63, 63);
}

void SetFadeEntries(uint8_t pageColour, uint16_t step) {
  auto s = static_cast<uint8_t>(step);
  // At step 0 the new colour is black and the other is (31, 31, 63); at step 31 they are (31, 31,
  // 62) and (0, 0, 1).
  SetPaletteEntry(pageColour, s, s, static_cast<uint8_t>(2 * s));
  SetPaletteEntry(static_cast<uint8_t>(3 - pageColour), static_cast<uint8_t>(31 - s),
                  static_cast<uint8_t>(31 - s), static_cast<uint8_t>(63 - 2 * s));
}
