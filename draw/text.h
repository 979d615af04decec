// Colour-coded text in the reader's 4x8 font.
#pragma once

#include <cstdint>

// Bytes 224 to 239 of a ColourLine set the text colour 0 to 15.
inline constexpr uint8_t kFirstColourCode = 224;
constexpr bool IsColourCode(uint8_t b) { return b >= kFirstColourCode && b < kFirstColourCode + 16; }
constexpr uint8_t ColourCode(uint8_t colour) { return static_cast<uint8_t>(kFirstColourCode + colour); }

// Draws a ColourLine (length byte first) with its pen at (x, y): a glyph
// covers columns x+1..x+4 and rows y+1..y+8. Bytes 224..239 set TextColour.
void DrawColourLine(int16_t x, int16_t y, const uint8_t* line);

// The ways a line can be drawn, all giving the same bytes: plain C++ for
// any processor (and the browser), and SSE2 on x86-64, which draws a line
// that lies within one frame row four characters at a time (any other line
// goes the portable way). AVX2, eight at a time, measured no faster.
enum class TextKernel { kPortable, kSse2 };
bool TextKernelAvailable(TextKernel kernel);
// The kernel `DrawColourLine` uses: the fastest available one.
TextKernel FastestTextKernel();
void DrawColourLineWith(TextKernel kernel, int16_t x, int16_t y, const uint8_t* line);

// GlyphFont from the font data: codes 32..248 as stored, 249 a centred
// dot, 250..255 blank.
void BuildGlyphFont();
