// The text page as the window and the shots draw it, and its characters as
// UTF-8 on standard output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "machine/machine_state.h"
#include "machine/cp437.h"
#include "machine/services.h"
#include "picture/text_render.h"
#include "tests/fake_host.h"

namespace {

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

class TextPage : public ::testing::Test {
 protected:
  TextPage() : pixels_(kTextPixelWidth * kTextPixelHeight * 3) {}

  void Render(bool cursor) { RenderTextPage(pixels_.data(), cursor); }

  Rgb At(int x, int y) const {
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * kTextPixelWidth + x) * 3];
    return Rgb{p[0], p[1], p[2]};
  }
  static Rgb Entry(int index) {
    const uint8_t* c = &Machine.palette[index * 3];
    return Rgb{ExpandDac(c[0]), ExpandDac(c[1]), ExpandDac(c[2])};
  }
  // Every pixel of the 9x16 cell (row, column) is `on` where `lit(x, y)`
  // holds and `off` elsewhere.
  void ExpectCell(int row, int column, const std::function<bool(int, int)>& lit, Rgb on,
                  Rgb off) const {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 9; ++x)
        ASSERT_EQ(At(column * 9 + x, row * 16 + y), lit(x, y) ? on : off)
            << "cell " << row << "," << column << " pixel " << x << "," << y;
  }

  FakeHost host_;
  std::vector<uint8_t> pixels_;
};

TEST_F(TextPage, BlockCharactersFillTheirPartOfTheCell) {
  struct Case {
    uint8_t character;
    const char* name;
    std::function<bool(int, int)> lit;
  };
  const Case cases[] = {
      {0xDB, "full block", [](int, int) { return true; }},
      {0xDC, "lower half", [](int, int y) { return y >= 8; }},
      {0xDF, "upper half", [](int, int y) { return y < 8; }},
      {0xDD, "left half", [](int x, int) { return x < 4; }},  // the ninth repeats a blank eighth
      {0xDE, "right half", [](int x, int) { return x >= 4; }},
      {0x20, "space", [](int, int) { return false; }},
      {0x00, "code 0", [](int, int) { return false; }},
  };
  int column = 0;
  for (const Case& c : cases) WriteTextCell(3, column++, c.character, 0x1E);
  Render(false);
  column = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectCell(3, column++, c.lit, Entry(62), Entry(1));  // yellow on blue
  }
}

TEST_F(TextPage, LettersShowTheirShape) {
  // An "I" is one column-centred stroke: lit pixels in the middle columns
  // of several rows, none in the outer columns of its middle rows.
  WriteTextCell(0, 0, 'I', 0x07);
  Render(false);
  int lit = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) lit += At(x, y) == Entry(7) ? 1 : 0;
  EXPECT_GT(lit, 8);
  EXPECT_LT(lit, 40);
  EXPECT_EQ(At(0, 8), Entry(0));
  EXPECT_EQ(At(7, 8), Entry(0));
}

// The VGA's 9-dot cells: 80 of them fill 720 pixels, and the ninth column
// continues the eighth only for the line-drawing characters 0xC0 to 0xDF.
TEST_F(TextPage, CellsAreNineDotsWideAndOnlyLineDrawingFillsTheNinth) {
  ASSERT_EQ(kTextPixelWidth, 80 * 9);
  for (int code = 0; code < 256; ++code)
    WriteTextCell(code / 80, code % 80, static_cast<uint8_t>(code), 0x07);
  WriteTextCell(24, 79, 0xDB, 0x07);  // the last cell ends at the page's edge
  Render(false);
  for (int code = 0; code < 256; ++code) {
    const int left = (code % 80) * 9;
    const int top = (code / 80) * 16;
    const bool joins = code >= 0xC0 && code <= 0xDF;
    for (int y = 0; y < 16; ++y) {
      const Rgb eighth = At(left + 7, top + y);
      ASSERT_EQ(At(left + 8, top + y), joins ? eighth : Entry(0))
          << "code " << code << " row " << y;
    }
  }
  EXPECT_EQ(At(kTextPixelWidth - 1, kTextPixelHeight - 1), Entry(7));
  // A horizontal line runs on through the ninth column into the next cell.
  WriteTextCell(20, 0, 0xC4, 0x07);
  WriteTextCell(20, 1, 0xC4, 0x07);
  Render(false);
  int run = 0;
  for (int x = 0; x < 18; ++x) {
    bool lit = false;
    for (int y = 0; y < 16; ++y) lit = lit || At(x, 20 * 16 + y) == Entry(7);
    run += lit ? 1 : 0;
  }
  EXPECT_EQ(run, 18);
}

// Unifont draws one-dot strokes; the glyphs are emboldened to the PC's
// two-dot vertical strokes, while the shades keep their pattern.
TEST_F(TextPage, GlyphsHaveThePcsTwoDotStrokes) {
  auto widestRun = [&](int column) {
    int widest = 0;
    for (int y = 0; y < 16; ++y) {
      int run = 0;
      for (int x = 0; x < 9; ++x) {
        run = At(column * 9 + x, y) == Entry(7) ? run + 1 : 0;
        widest = std::max(widest, run);
      }
    }
    return widest;
  };
  const uint8_t letters[] = {'I', 'l', 'H', '|', 0xB3, 0xBA};
  for (int i = 0; i < 6; ++i) WriteTextCell(0, i, letters[i], 0x07);
  WriteTextCell(0, 10, 0xB0, 0x07);  // light shade: no two dots side by side
  Render(false);
  for (int i = 0; i < 6; ++i) EXPECT_GE(widestRun(i), 2) << "character " << int(letters[i]);
  EXPECT_EQ(widestRun(10), 1);
}

TEST_F(TextPage, TextColoursShowThePaletteEntriesOfTheAttributeController) {
  // Give every palette entry its own colour, so that a wrong entry shows.
  for (int i = 0; i < 256; ++i)
    SetPaletteEntry(static_cast<uint8_t>(i), static_cast<uint8_t>(i & 63),
                    static_cast<uint8_t>((i >> 2) & 63), static_cast<uint8_t>((i * 7) & 63));
  for (int k = 0; k < 16; ++k) {
    WriteTextCell(0, k, 0xDB, static_cast<uint8_t>(k));      // foreground k
    WriteTextCell(1, k, ' ', static_cast<uint8_t>(k << 4));  // background k
  }
  Render(false);
  for (int k = 0; k < 16; ++k) {
    SCOPED_TRACE("colour " + std::to_string(k));
    EXPECT_EQ(At(k * 9 + 3, 7), Entry(kTextColourEntry[k]));
    EXPECT_EQ(At(k * 9 + 3, 16 + 7), Entry(kTextColourEntry[k]));
  }
}

TEST_F(TextPage, APaletteChangeRecoloursTextAlreadyOnThePage) {
  WriteTextCell(5, 5, 0xDB, 0x07);
  Render(false);
  EXPECT_EQ(At(5 * 9, 5 * 16), (Rgb{170, 170, 170}));
  SetPaletteEntry(7, 0, 0, 0);
  Render(false);
  EXPECT_EQ(At(5 * 9, 5 * 16), (Rgb{0, 0, 0}));
}

TEST_F(TextPage, TheCursorIsABlinkingUnderlineInTheCellsForegroundColour) {
  WriteTextCell(10, 5, ' ', 0x1E);
  SetCursorPosition(10, 5);
  Render(true);
  ExpectCell(
      10, 5, [](int, int y) { return y == 13 || y == 14; }, Entry(62), Entry(1));
  ExpectCell(
      10, 4, [](int, int) { return false; }, Entry(7), Entry(0));
  Render(false);
  ExpectCell(
      10, 5, [](int, int) { return false; }, Entry(62), Entry(1));
}

TEST_F(TextPage, ACursorOffThePageDrawsNothing) {
  SetCursorPosition(30, 90);
  Render(true);
  for (int y = 0; y < kTextPixelHeight; ++y)
    for (int x = 0; x < kTextPixelWidth; ++x) ASSERT_EQ(At(x, y), Entry(0));
}

// Decodes one UTF-8 sequence; returns the code point or -1 when malformed
// or when more than one character is present.
long DecodeSingle(const std::string& s) {
  if (s.empty()) return -1;
  const auto b0 = static_cast<unsigned char>(s[0]);
  size_t length = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : 0;
  if (length == 0 || s.size() != length) return -1;
  long cp = length == 1 ? b0 : length == 2 ? (b0 & 0x1F) : (b0 & 0x0F);
  for (size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b >> 6) != 2) return -1;
    cp = cp << 6 | (b & 0x3F);
  }
  return cp;
}

TEST(Cp437, KnownCharactersMapToTheirUnicodeForms) {
  struct Case {
    uint8_t code;
    long unicode;
  };
  const Case cases[] = {
      {0x00, 0x20}, {0x01, 0x263A}, {0x03, 0x2665}, {0x0D, 0x266A}, {0x1A, 0x2192},
      {0x20, 0x20}, {0x41, 0x41},   {0x7E, 0x7E},   {0x7F, 0x2302}, {0x80, 0xC7},
      {0x9B, 0xA2}, {0xB0, 0x2591}, {0xB3, 0x2502}, {0xC9, 0x2554}, {0xDB, 0x2588},
      {0xE1, 0xDF}, {0xE3, 0x3C0},  {0xF8, 0xB0},   {0xFE, 0x25A0}, {0xFF, 0xA0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecodeSingle(Cp437ToUtf8(c.code)), c.unicode) << "code " << int(c.code);
}

TEST(Cp437, EveryCodeIsOneDistinctCharacter) {
  std::set<long> seen;
  for (int code = 0; code < 256; ++code) {
    const long cp = DecodeSingle(Cp437ToUtf8(static_cast<uint8_t>(code)));
    ASSERT_GE(cp, 0x20) << "code " << code;
    if (code == 0) continue;  // a blank cell, shown as a space like code 32
    EXPECT_TRUE(seen.insert(cp).second) << "code " << code << " repeats";
  }
  EXPECT_EQ(seen.size(), 255u);
}

}  // namespace
