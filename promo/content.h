// The promo's built-in tables, compiled from promo/content/ at build time.
#pragma once

#include <cstdint>

inline constexpr int kPromoLineCount = 30;
inline constexpr int kPromoLineBytes = 31;  // length byte and 30 characters
inline constexpr int kPromoLineMaxLength = 30;
inline constexpr int kOverlayRows = 126;
inline constexpr int kOverlayColumns = 320;
inline constexpr int kOverlayCells = kOverlayRows * kOverlayColumns;

// Record k is the line of page k: a length byte, then the text, then zeros.
extern const uint8_t PromoLines[kPromoLineCount * kPromoLineBytes];
// 126 rows of 320 cells, 1 where the lettering is.
extern const uint8_t OverlayMask[kOverlayCells];
