// The text page drawn the way the VGA draws mode 3: an 8x16 glyph in a
// 9x16 cell, foreground and background through the palette, the underline
// cursor across the whole cell.
#include "picture/text_render.h"

#include "picture/cp437_font_data.h"
#include "machine/machine_state.h"

namespace {

constexpr int kGlyphRows = kTextCellHeight;
constexpr uint8_t kLineDrawingFirst = 0xC0;
constexpr uint8_t kLineDrawingLast = 0xDF;
// The underline cursor covers these rows of its cell, as the VGA BIOS
// sets them for 16-row characters.
constexpr int kCursorFirstRow = 13;
constexpr int kCursorLastRow = 14;

uint8_t PageIndices[kTextPixelWidth * kTextPixelHeight];

}  // namespace

// The page as palette indices, 720x400 bytes: the window converts these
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
      const bool joins = character >= kLineDrawingFirst && character <= kLineDrawingLast;
      uint8_t* out = indices + row * kGlyphRows * kTextPixelWidth + column * kTextCellWidth;
      for (int y = 0; y < kGlyphRows; ++y, out += kTextPixelWidth) {
        // Bit 8 is the ninth column.
        unsigned bits = static_cast<unsigned>(kCp437Glyphs[character][y]) << 1;
        if (joins) bits |= (bits >> 1) & 1;
        if (cursorHere && y >= kCursorFirstRow && y <= kCursorLastRow) bits = 0x1FF;
        for (int x = 0; x < kTextCellWidth; ++x)
          out[x] = (bits & (0x100u >> x)) ? foreground : background;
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

