// Turns the text art of the reader's 4x8 font into FontData: the glyphs of
// codes 32 to 248, 32 bytes each, then the first 10 bytes of 249; set
// pixels are 239. Checks the glyph set and every design rule, so a glyph
// that would not join or would poke into the next line stops the build.
//
//   glyph_font <font.txt> <out.cpp>
//
// Source: "glyph <code> [label]" followed by 8 rows of 4 characters,
// '#' set and '.' empty. Blank lines and '#' comments between glyphs.
#include <array>
#include <cstring>
#include <string>

#include "tools/content_source.h"
#include "tools/glyph_art.h"
#include "tools/reader_font_set.h"

namespace {

// Each glyph is 8 rows of 4 pixels, row-major, so one glyph fills 32 bytes of FontData.
constexpr int kRows = 8;
constexpr int kColumns = 4;
constexpr int kFirstCode = 32;
constexpr int kLastStoredCode = 249;
constexpr uint8_t kSet = 239;

using Glyph = std::array<std::array<bool, kColumns>, kRows>;

// One slot of Font per code; for codes with no art, present and line stay false and 0 and every
// pixel stays empty.
struct FontGlyph {
  bool present = false;
  int line = 0;
  Glyph pixels{};
};

std::array<FontGlyph, 256> Font;

// Rows and columns here count from 1, as in the fault messages, and are shifted to zero-based
// indexes inside.
bool RowUsed(const Glyph& g, int row) {  // row 1..8
  for (int k = 0; k < kColumns; ++k) {
    if (g[row - 1][k]) return true;
  }
  return false;
}

bool ColumnUsed(const Glyph& g, int column) {  // column 1..4
  for (int j = 0; j < kRows; ++j) {
    if (g[j][column - 1]) return true;
  }
  return false;
}

// The box-drawing glyphs must be exactly these so that frames join.
bool ExactShape(const Glyph& g, const char** want) {
  // Compares every pixel against strings of '#' and '.', so a missing set pixel and a stray one
  // both fail.
  for (int j = 0; j < kRows; ++j) {
    for (int k = 0; k < kColumns; ++k) {
      if (g[j][k] != (want[j][k] == '#')) return false;
    }
  }
  return true;
}

const char* kHorizontal[kRows] = {"....", "....", "####", "....", "....", "....", "....", "...."};
const char* kVertical[kRows] = {".#..", ".#..", ".#..", ".#..", ".#..", ".#..", ".#..", ".#.."};
const char* kCornerDown[kRows] = {"....", "....", ".###", ".#..", ".#..", ".#..", ".#..", ".#.."};
const char* kCornerUp[kRows] = {".#..", ".#..", "##..", "....", "....", "....", "....", "...."};
const char* kDot[kRows] = {"....", "....", ".#..", "....", "....", "....", "....", "...."};

// Applies the design rules in turn and stops the build at the first one broken, citing the glyph's
// "glyph" line.
void CheckDesign(const SourceFile& file, int code, const FontGlyph& glyph) {
  const Glyph& g = glyph.pixels;
  const int line = glyph.line;
  bool any = false;
  for (int j = 1; j <= kRows; ++j) any = any || RowUsed(g, j);
  if (!any) FailAt(file, line, "glyph %d is empty; codes without a glyph are left out", code);

  // Column 4 is the gap between neighbouring glyphs; only the horizontal line and the corner that
  // runs right may fill it.
  const bool wide = code == 196 || code == 218;
  if (!wide && ColumnUsed(g, 4)) {
    FailAt(file, line, "glyph %d uses column 4, the gap; only 196 and 218 may", code);
  }
  const bool tall = code == 179 || code == 218;
  if (!tall && RowUsed(g, 8)) {
    FailAt(file, line, "glyph %d uses row 8; only 179 and 218 may", code);
  }
  // The code < 128 guard keeps upper codes out of strchr. For example 'q' must set a pixel in row
  // 7 and 'p' must not.
  const bool descends = code < 128 && std::strchr("$,;JQjq{|}", code) != nullptr;
  if (!tall && RowUsed(g, 7) != descends) {
    FailAt(file, line, descends ? "glyph %d must reach row 7" : "glyph %d reaches row 7; only $ , ; J Q j q { | } may",
           code);
  }

  const bool capital = (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9');
  const bool small = code >= 'a' && code <= 'z';
  if (capital && !(RowUsed(g, 1) && RowUsed(g, 6))) {
    FailAt(file, line, "capital or digit %d must fill rows 1 to 6", code);
  }
  if (small) {
    const bool dotted = code == 'i' || code == 'j';
    if (RowUsed(g, 1) != dotted) {
      FailAt(file, line, dotted ? "%c needs its dot in row 1" : "small letter %c must stay in rows 2 to 6",
             code);
    }
    if (!RowUsed(g, 6)) FailAt(file, line, "small letter %c must stand on row 6", code);
  }
  if ((capital || small) && !(ColumnUsed(g, 1) && ColumnUsed(g, 3))) {
    FailAt(file, line, "letter or digit %d must be three pixels wide (columns 1 to 3)", code);
  }

  struct Fixed {
    int code;
    const char** shape;
    const char* name;
  };
  // Codes not in this table need only the general rules; a glyph listed here must match its shape
  // pixel for pixel.
  const Fixed fixed[] = {{196, kHorizontal, "the horizontal line: all of row 3"},
                         {179, kVertical, "the vertical line: column 2, all rows"},
                         {218, kCornerDown, "corner 218: row 3 from column 2 to 4, column 2 down to row 8"},
                         {217, kCornerUp, "corner 217: column 2 rows 1 to 3, row 3 to column 1"},
                         {249, kDot, "249: one dot in row 3, column 2"}};
  for (const Fixed& f : fixed) {
    if (f.code == code && !ExactShape(g, f.shape)) {
      FailAt(file, line, "glyph %d must be %s", code, f.name);
    }
  }
}

void Parse(const SourceFile& file) {
  // Reads codes up to 255 and lets HasReaderGlyph refuse any code that must stay blank.
  const std::vector<GlyphArt> art = ReadGlyphArt(file, kRows, kColumns, kFirstCode, 255, HasReaderGlyph);
  for (int code = kFirstCode; code <= 255; ++code) {
    const GlyphArt& glyph = art[static_cast<size_t>(code)];
    Font[code].present = glyph.line != 0;
    Font[code].line = glyph.line;
    // Codes never drawn have an empty pixels vector, so copying is skipped for them and their Font
    // entry keeps every pixel empty.
    for (int j = 0; j < kRows && glyph.line != 0; ++j)
      for (int k = 0; k < kColumns; ++k)
        Font[code].pixels[j][k] = glyph.pixels[static_cast<size_t>(j)][static_cast<size_t>(k)];
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) Fail("usage: glyph_font <font.txt> <out.cpp>");
  const SourceFile file = ReadSource(argv[1]);
  Parse(file);
  for (int code = kFirstCode; code <= 255; ++code) {
    // Together with the refusal in ReadGlyphArt, this makes the drawn codes exactly those
    // HasReaderGlyph accepts; the design rules run only on drawn glyphs.
    if (HasReaderGlyph(code) && !Font[code].present) Fail("%s: glyph %d is missing", file.path.c_str(), code);
    if (Font[code].present) CheckDesign(file, code, Font[code]);
  }

  std::vector<uint8_t> bytes;
  // Codes 32 to 249 in order, each as 8 rows of 4 pixels; a code with no glyph still takes 32 zero
  // bytes, so later codes keep their offsets.
  for (int code = kFirstCode; code <= kLastStoredCode; ++code) {
    for (int j = 0; j < kRows; ++j) {
      for (int k = 0; k < kColumns; ++k) bytes.push_back(Font[code].pixels[j][k] ? kSet : 0);
    }
  }
  // The loop makes 218 x 32 = 6976 bytes; 6944 is the 217 codes 32 to 248 times 32, so only the
  // first ten of 249's bytes stay. Its dot, at row 3 column 2, is byte 2 x 4 + 1 = 9 of the glyph,
  // inside those ten.
  bytes.resize(6944 + 10);  // 249 keeps only its first ten bytes
  WriteByteTable(argv[2], "draw/content.h", "const uint8_t FontData[kFontDataBytes]", bytes,
                 BaseName(file.path));
  return 0;
}
