// The text page drawn the way the VGA draws mode 3: an 8x16 glyph per cell,
// foreground and background through the palette, the underline cursor.
#include "machine/text_render.h"

#include "machine/cp437_font_data.h"
#include "machine/machine_state.h"

namespace {

constexpr int kGlyphRows = 16;
// The underline cursor covers these rows of its cell, as the VGA BIOS
// sets them for 16-row characters.
constexpr int kCursorFirstRow = 13;
constexpr int kCursorLastRow = 14;

uint8_t PageIndices[kTextPixelWidth * kTextPixelHeight];

}  // namespace

// The page as palette indices, 640x400 bytes: the window converts these
// through its colour table, so a palette change needs no new rendering.
void RenderTextIndices(uint8_t* indices, bool cursorVisible) {
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const int cell = (row * kTextColumns + column) * 2;
      const uint8_t character = Machine.textPage[cell];
      const uint8_t attribute = Machine.textPage[cell + 1];
      const uint8_t foreground = kTextColourEntry[attribute & 0x0F];
      const uint8_t background = kTextColourEntry[attribute >> 4];
      const bool cursorHere =
          cursorVisible && row == Machine.cursorRow && column == Machine.cursorColumn;
      uint8_t* out = indices + row * kGlyphRows * kTextPixelWidth + column * 8;
      for (int y = 0; y < kGlyphRows; ++y, out += kTextPixelWidth) {
        uint8_t bits = kCp437Glyphs[character][y];
        if (cursorHere && y >= kCursorFirstRow && y <= kCursorLastRow) bits = 0xFF;
        for (int x = 0; x < 8; ++x) {
          out[x] = (bits & (0x80 >> x)) ? foreground : background;
        }
      }
    }
  }
}

void RenderTextPage(uint8_t* rgb, bool cursorVisible) {
  RenderTextIndices(PageIndices, cursorVisible);
  for (int i = 0; i < kTextPixelWidth * kTextPixelHeight; ++i) {
    const uint8_t* entry = Machine.palette + PageIndices[i] * 3;
    rgb[i * 3 + 0] = ExpandDac(entry[0]);
    rgb[i * 3 + 1] = ExpandDac(entry[1]);
    rgb[i * 3 + 2] = ExpandDac(entry[2]);
  }
}

