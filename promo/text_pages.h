// The text band below the backdrop: one slanted line of board text per
// page, cross-faded with the previous one through palette entries alone.
#pragma once

#include <cstdint>

inline constexpr int kBandStart = 59840;  // row 187
inline constexpr int kBandEnd = 63999;    // the screen's last byte stays as it is
inline constexpr int kTextTopRow = 187;

// Wipes colour `wipe` from the band and turns every other lit pixel into
// `keep`, leaving only the previous line.
void RecolourBand(uint8_t wipe, uint8_t keep);
// Draws a `PromoLines` record (length byte first) in colour `colour`;
// pixels landing on the previous line's colour `previous` take the sum.
void DrawPageText(uint8_t colour, uint8_t previous, const uint8_t* line);
