#include "draw/text.h"

#include <cstring>

#include "draw/buffers.h"
#include "draw/content.h"

void BuildGlyphFont() {
  std::memset(GlyphFont, 0, sizeof GlyphFont);
  // Codes 32 to 248 as stored; the data ends inside the glyph of 249.
  std::memcpy(GlyphFont, FontData, (249 - 32) * 32);
  // 249 is a single dot in row 3, column 2: byte 9 of its glyph.
  GlyphFont[(249 - 32) * 32 + 9] = 239;
}

void DrawColourLine(int16_t x, int16_t y, const uint8_t* line) {
  int length = line[0];
  int penX = x;
  for (int i = 1; i <= length; ++i) {
    uint8_t b = line[i];
    if (IsColourCode(b)) {
      TextColour = static_cast<uint16_t>(b - kFirstColourCode);
      continue;
    }
    if (b != ' ' && b >= 32) {
      const uint8_t* glyph = &GlyphFont[(b - 32) * 32];
      const uint32_t colour = 0x01010101u * static_cast<uint8_t>(240 + TextColour);
      for (int j = 1; j <= 8; ++j) {
        int row = y + j;
        // nothing is drawn below the frame's last row (or above its first)
        if (row >= kFrameRows) break;
        if (row < 0) continue;
        uint32_t pixels;
        std::memcpy(&pixels, glyph + (j - 1) * 4, 4);
        if (pixels == 0) continue;
        int offset = RowTable[row] + penX + 1;
        if (offset + 4 > kFrameBytes) {
          for (int k = 0; k < 4; ++k)
            if (glyph[(j - 1) * 4 + k] != 0 && offset + k < kFrameBytes)
              FrameBuffer[offset + k] = static_cast<uint8_t>(colour);
          continue;
        }
        // one glyph row at a time: set pixels take the colour, empty ones keep
        // what lies beneath
        uint32_t high = ((pixels & 0x7F7F7F7Fu) + 0x7F7F7F7Fu) | pixels;
        uint32_t mask = ((high & 0x80808080u) >> 7) * 0xFFu;
        uint32_t target;
        std::memcpy(&target, FrameBuffer + offset, 4);
        target = (target & ~mask) | (colour & mask);
        std::memcpy(FrameBuffer + offset, &target, 4);
      }
    }
    penX += 4;
  }
}
