// Colour-coded lines in the 4x8 font.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "draw/text.h"
#include "tests/reader_fixture.h"

namespace {

// A length-prefixed line from the bytes given.
std::basic_string<uint8_t> Line(std::initializer_list<int> bytes) {
  std::basic_string<uint8_t> line(1, static_cast<uint8_t>(bytes.size()));
  for (int b : bytes) line += static_cast<uint8_t>(b);
  return line;
}

struct TextTest : ::testing::Test {
  std::unique_ptr<ReaderFixture> f = std::make_unique<ReaderFixture>();
  TextTest() {
    std::memset(GlyphFont, 0, sizeof GlyphFont);
    // 'A': a solid 4x6 block; 'B': one pixel in row 1 column 1, value 1.
    for (int i = 0; i < 24; ++i) GlyphFont[('A' - 32) * 32 + i] = 239;
    GlyphFont[('B' - 32) * 32] = 1;
  }
  int CountSet() const {
    int n = 0;
    for (uint8_t p : f->frame) n += p != 0;
    return n;
  }
};

}  // namespace

TEST_F(TextTest, EmptyLineDrawsNothingAndKeepsTheColour) {
  TextColour = 5;
  DrawColourLine(0, 0, Line({}).data());
  EXPECT_EQ(CountSet(), 0);
  EXPECT_EQ(TextColour, 5);
}

TEST_F(TextTest, ColourCodesAloneOnlySetTheColour) {
  DrawColourLine(0, 0, Line({0xE3, 0xE9, 0xEE}).data());
  EXPECT_EQ(CountSet(), 0);
  EXPECT_EQ(TextColour, 14);
}

TEST_F(TextTest, ColourCodesTakeNoRoom) {
  DrawColourLine(10, 20, Line({'B', 0xE7, 'B'}).data());
  // pen 10: B's pixel at column 11, row 21; the second B 4 pixels further
  EXPECT_EQ(f->frame[21 * 320 + 11], 240);
  EXPECT_EQ(f->frame[21 * 320 + 15], 247);
  EXPECT_EQ(CountSet(), 2);
}

TEST_F(TextTest, CharactersBeforeTheFirstCodeTakeTheColourLeftBefore) {
  DrawColourLine(0, 0, Line({0xE3, 'B'}).data());
  DrawColourLine(0, 10, Line({'B', 0xEF, 'B'}).data());
  EXPECT_EQ(f->frame[11 * 320 + 1], 243);
  EXPECT_EQ(f->frame[11 * 320 + 5], 255);
}

TEST_F(TextTest, ALineOfNCharactersCoversFourNPixels) {
  DrawColourLine(7, 30, Line({'A', ' ', 'A', 'A'}).data());
  int left = 320, right = -1;
  for (int x = 0; x < 320; ++x)
    if (f->frame[31 * 320 + x]) left = std::min(left, x), right = std::max(right, x);
  EXPECT_EQ(left, 8);
  EXPECT_EQ(right, 7 + 16);
  EXPECT_EQ(f->frame[31 * 320 + 12], 0);  // the space
  EXPECT_EQ(f->frame[37 * 320 + 8], 0);   // rows 7 and 8 of A are empty
  EXPECT_EQ(f->frame[36 * 320 + 8], 240);
}

TEST_F(TextTest, NothingIsDrawnBelowTheLastRow) {
  for (int i = 0; i < 32; ++i) GlyphFont[('A' - 32) * 32 + i] = 239;
  DrawColourLine(0, 192, Line({'A'}).data());
  EXPECT_EQ(f->frame[199 * 320 + 1], 240);  // glyph row 7 is row 199
  EXPECT_EQ(CountSet(), 7 * 4);
}

TEST(GlyphFontBuild, DotAndBlankCodesAfterTheData) {
  BuildGlyphFont();
  for (int i = 0; i < 32; ++i) EXPECT_EQ(GlyphFont[(249 - 32) * 32 + i] != 0, i == 9) << i;
  for (int i = (250 - 32) * 32; i < kGlyphFontBytes; ++i) ASSERT_EQ(GlyphFont[i], 0) << i;
}
