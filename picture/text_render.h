// The 80x25 text page as pixels.
#pragma once

#include <cstdint>

// The VGA's text mode: cells of 9 dots by 16, the glyphs 8 dots wide. The
// ninth column is the background, except for the line-drawing characters
// 0xC0 to 0xDF, where it repeats the eighth so that lines join.
inline constexpr int kTextCellWidth = 9;
inline constexpr int kTextCellHeight = 16;
inline constexpr int kTextPixelWidth = 720;   // 80 cells of 9 pixels
inline constexpr int kTextPixelHeight = 400;  // 25 cells of 16 pixels

// Renders the text page through the current palette (text colour k shows
// palette entry kTextColourEntry[k]) into 720x400 RGB, 3 bytes a pixel.
// With `cursorVisible` the underline cursor is drawn at the cursor cell.
void RenderTextPage(uint8_t* rgb, bool cursorVisible);

// The same page as palette indices, 720x400, one byte a pixel, so that a
// palette change needs no new rendering.
void RenderTextIndices(uint8_t* indices, bool cursorVisible);

