// Turns the text art of our 8x8 ROM-style glyphs into RomFont: 128 glyphs
// of 8 bytes, top row first, bit 7 the leftmost pixel.
//
//   rom_font <rom_font.txt> <out.cpp>
//
// Source: "glyph <code> [label]" followed by 8 rows of 8 characters, '#'
// set and '.' empty, for every code from 0 to 127 exactly once. Blank lines
// and '#' comments between glyphs.
#include <array>
#include <string>

#include "tools/content_source.h"
#include "tools/glyph_art.h"

namespace {

constexpr int kGlyphs = 128;
constexpr int kRows = 8;
constexpr int kColumns = 8;

struct RomGlyph {
  int line = 0;  // 0 while the code has not been drawn
  std::array<uint8_t, kRows> rows{};
};

std::array<RomGlyph, kGlyphs> Font;

void Parse(const SourceFile& file) {
  const std::vector<GlyphArt> art = ReadGlyphArt(file, kRows, kColumns, 0, kGlyphs - 1);
  for (int code = 0; code < kGlyphs; ++code) {
    const GlyphArt& glyph = art[static_cast<size_t>(code)];
    Font[code].line = glyph.line;
    for (int j = 0; j < kRows && glyph.line != 0; ++j) {
      uint8_t bits = 0;
      for (int k = 0; k < kColumns; ++k)
        if (glyph.pixels[static_cast<size_t>(j)][static_cast<size_t>(k)]) bits = static_cast<uint8_t>(bits | (0x80 >> k));
      Font[code].rows[static_cast<size_t>(j)] = bits;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) Fail("usage: rom_font <rom_font.txt> <out.cpp>");
  const SourceFile file = ReadSource(argv[1]);
  Parse(file);

  std::vector<uint8_t> bytes;
  for (int code = 0; code < kGlyphs; ++code) {
    const RomGlyph& glyph = Font[code];
    if (glyph.line == 0) Fail("%s: glyph %d is missing", file.path.c_str(), code);
    bool blank = true;
    for (uint8_t row : glyph.rows) blank = blank && row == 0;
    if (code == ' ' && !blank) FailAt(file, glyph.line, "the space must be blank");
    if (code > ' ' && code < 127 && blank) {
      FailAt(file, glyph.line, "printable character %d needs a glyph", code);
    }
    bytes.insert(bytes.end(), glyph.rows.begin(), glyph.rows.end());
  }
  WriteByteTable(argv[2], "machine/rom_font.h", "const uint8_t RomFont[128 * 8]", bytes, BaseName(file.path));
  return 0;
}
