// The 80x25 text page as pixels.
#pragma once

#include <cstdint>

inline constexpr int kTextPixelWidth = 640;   // 80 cells of 8 pixels
inline constexpr int kTextPixelHeight = 400;  // 25 cells of 16 pixels

// Renders the text page through the current palette (text colour k shows
// palette entry kTextColourEntry[k]) into 640x400 RGB, 3 bytes a pixel.
// With `cursorVisible` the underline cursor is drawn at the cursor cell.
void RenderTextPage(uint8_t* rgb, bool cursorVisible);

// The same page as palette indices, 640x400, one byte a pixel, so that a
// palette change needs no new rendering.
void RenderTextIndices(uint8_t* indices, bool cursorVisible);

