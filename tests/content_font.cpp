// The reader's 4x8 font as the program draws it: every glyph of the source
// comes out of DrawColourLine pixel for pixel, and the info text's section
// frames, drawn as the reader draws them, join into unbroken lines.
// (The font tool checks the design rules of the source itself.)
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "draw/content.h"
#include "draw/text.h"
#include "tests/reader_fixture.h"

namespace {

using GlyphArt = std::array<std::string, 8>;

// The glyphs of the source: "glyph <code>" and the 8 rows below it.
std::map<int, GlyphArt> SourceGlyphs() {
  std::map<int, GlyphArt> glyphs;
  std::ifstream in(READER_FONT_SOURCE);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("glyph ", 0) != 0) continue;
    GlyphArt& art = glyphs[std::stoi(line.substr(6))];
    for (std::string& row : art) std::getline(in, row);
  }
  return glyphs;
}

struct FontTest : ::testing::Test {
  std::unique_ptr<ReaderFixture> f = std::make_unique<ReaderFixture>();
  FontTest() { BuildGlyphFont(); }
  bool Set(int x, int y) const { return f->frame[y * 320 + x] != 0; }
  void Draw(int16_t y, const uint8_t* record) { DrawColourLine(0, y, record); }
};

TEST_F(FontTest, EveryGlyphIsDrawnAsItsSourceShowsIt) {
  const std::map<int, GlyphArt> glyphs = SourceGlyphs();
  ASSERT_GT(glyphs.size(), 100u);
  for (int code = 32; code <= 255; ++code) {
    if (code >= 224 && code <= 239) continue;  // colour codes, not characters
    std::memset(f->frame, 0, kFrameBytes);
    const uint8_t record[2] = {1, static_cast<uint8_t>(code)};
    Draw(10, record);
    const auto glyph = glyphs.find(code);
    int wrong = 0;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 12; ++x) {
        const int row = y - 11;
        const int column = x - 1;
        const bool inCell = row >= 0 && row < 8 && column >= 0 && column < 4;
        const bool expected = inCell && glyph != glyphs.end() && glyph->second[row][column] == '#';
        wrong += Set(x, y) != expected;
      }
    }
    EXPECT_EQ(wrong, 0) << "code " << code << (glyph == glyphs.end() ? " (blank in the source)" : "");
  }
}

// The characters of a ColourLine, colour codes left out.
std::vector<uint8_t> Characters(const uint8_t* record) {
  std::vector<uint8_t> characters;
  for (int i = 1; i <= record[0]; ++i) {
    if (record[i] < 224 || record[i] > 239) characters.push_back(record[i]);
  }
  return characters;
}

int IndexOf(const std::vector<uint8_t>& characters, uint8_t code, bool last = false) {
  int found = -1;
  for (size_t i = 0; i < characters.size(); ++i) {
    if (characters[i] == code) {
      found = static_cast<int>(i);
      if (!last) break;
    }
  }
  return found;
}

// A frame opens with ┌───∙, holds lines between │ and │, and closes with
// ∙───┘. Drawn 8 rows apart as the reader draws them, the corner's line
// runs along the top and down the left bar, and the right bar runs down
// into the closing corner and along the bottom.
TEST_F(FontTest, FramesJoinWhereTheReaderDrawsThem) {
  auto line = [](int n) { return InfoLines[n - kFirstInfoLine]; };
  int frames = 0;
  for (int first = kFirstInfoLine; first <= kLastInfoLine; ++first) {
    const std::vector<uint8_t> top = Characters(line(first));
    const int corner = IndexOf(top, 218);
    if (corner < 0) continue;
    ++frames;
    SCOPED_TRACE("frame from info line " + std::to_string(first));
    int last = first + 1;
    while (last <= kLastInfoLine && IndexOf(Characters(line(last)), 217) < 0) ++last;
    ASSERT_LE(last, kLastInfoLine) << "the frame never closes";
    const int bottomRow = 8 * (last - first) + 3;
    std::memset(f->frame, 0, kFrameBytes);
    for (int n = first; n <= last; ++n) Draw(static_cast<int16_t>(8 * (n - first)), line(n));

    const std::vector<uint8_t> bottom = Characters(line(last));
    const int topDot = IndexOf(top, 249, true);
    const int bottomDot = IndexOf(bottom, 249);
    const int closing = IndexOf(bottom, 217);
    ASSERT_GT(topDot, corner + 1);
    ASSERT_GE(bottomDot, 0);
    ASSERT_GT(closing, bottomDot + 1);
    for (int n = first + 1; n < last; ++n) {
      const std::vector<uint8_t> middle = Characters(line(n));
      EXPECT_EQ(IndexOf(middle, 179), corner) << "line " << n << ": the left bar stands under the corner";
      EXPECT_EQ(IndexOf(middle, 179, true), closing) << "line " << n << ": the right bar stands over the closing corner";
    }

    auto across = [&](int y, int x0, int x1) {
      int gaps = 0;
      for (int x = x0; x <= x1; ++x) gaps += !Set(x, y);
      return gaps;
    };
    auto down = [&](int x, int y0, int y1) {
      int gaps = 0;
      for (int y = y0; y <= y1; ++y) gaps += !Set(x, y);
      return gaps;
    };
    EXPECT_EQ(across(3, 4 * corner + 2, 4 * topDot), 0) << "top line";
    EXPECT_EQ(down(4 * corner + 2, 3, bottomRow - 3), 0) << "left bar";
    EXPECT_EQ(down(4 * closing + 2, 9, bottomRow), 0) << "right bar";
    EXPECT_EQ(across(bottomRow, 4 * bottomDot + 5, 4 * closing + 2), 0) << "bottom line";
  }
  EXPECT_GE(frames, 9);  // at least every titled section's
}

}  // namespace
