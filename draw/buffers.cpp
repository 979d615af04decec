/*
 * Holds the shared buffer pointers, the row-start table, the glyph font and the current text
 * colour.
 */
#include "draw/buffers.h"

uint8_t* FrameBuffer = nullptr;
uint8_t* FireBuffer = nullptr;
uint8_t* LogoBuffer = nullptr;

uint16_t RowTable[kFrameRows + 1];
uint8_t GlyphFont[kGlyphFontBytes];
uint16_t TextColour = 0;

void BuildRowTable() {
  // There are kFrameRows + 1 entries, so the last one is the offset just past the frame (64000).
  for (int r = 0; r <= kFrameRows; ++r) RowTable[r] = static_cast<uint16_t>(RowStart(r));
}
