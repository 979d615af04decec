// The promo's text band: the wipe, the slanted drawing and the colours
// that make the cross-fade work.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "machine/services.h"
#include "promo/content.h"
#include "promo/text_pages.h"

namespace {

constexpr int kBandTop = 187;

// A PromoLines record of `text`.
struct Record {
  uint8_t bytes[kPromoLineBytes] = {};
  explicit Record(const std::string& text) {
    bytes[0] = static_cast<uint8_t>(text.size());
    std::memcpy(bytes + 1, text.data(), text.size());
  }
};

uint8_t Pixel(int row, int column) { return ScreenMemory[320 * row + column]; }

// Where the glyph pixel (character i from 1, row j, column m) of a line of
// n characters lands: the line is centred and each row leans one pixel.
int ColumnOf(int n, int i, int j, int m) { return (320 - 8 * n) / 2 + 8 * i + m - j; }

// Whether `text` drawn alone lights the band pixel at (row, column).
bool Lit(const std::string& text, int row, int column) {
  int j = row - kBandTop;
  if (j < 0 || j > 7) return false;
  int n = static_cast<int>(text.size());
  for (int i = 1; i <= n; ++i) {
    int m = column - ColumnOf(n, i, j, 0);
    if (m >= 0 && m < 8 && (RomGlyphRow(static_cast<uint8_t>(text[i - 1]), static_cast<uint8_t>(j)) & (0x80 >> m)))
      return true;
  }
  return false;
}

class PromoTextBandTest : public ::testing::Test {
 protected:
  void SetUp() override { std::memset(ScreenMemory, 0, kScreenBytes); }
};

TEST_F(PromoTextBandTest, RecolourBandWipesOneColourAndKeepsTheRest) {
  struct Case {
    uint8_t wipe, keep, before, after;
  };
  const Case cases[] = {
      {1, 2, 1, 0}, {1, 2, 2, 2}, {1, 2, 3, 2}, {1, 2, 0, 0},
      {2, 1, 2, 0}, {2, 1, 1, 1}, {2, 1, 3, 1}, {2, 1, 0, 0},
  };
  for (const Case& c : cases) {
    std::memset(ScreenMemory, c.before, kScreenBytes);
    RecolourBand(c.wipe, c.keep);
    EXPECT_EQ(Pixel(kBandTop, 0), c.after) << int(c.wipe) << " " << int(c.before);
    EXPECT_EQ(ScreenMemory[63998], c.after);
    // Rows above the band and the screen's very last byte stay as they were.
    EXPECT_EQ(ScreenMemory[59839], c.before);
    EXPECT_EQ(ScreenMemory[58880], c.before);
    EXPECT_EQ(ScreenMemory[63999], c.before);
  }
}

TEST_F(PromoTextBandTest, AnEmptyLineDrawsNothing) {
  DrawPageText(1, 2, Record("").bytes);
  for (int i = 0; i < kScreenBytes; ++i) ASSERT_EQ(ScreenMemory[i], 0) << i;
}

TEST_F(PromoTextBandTest, LinesAreSlantedAndCentredOnTheBand) {
  for (const std::string text : {"A", "WHQ For :", "NoRtHeRn StAtIoN", "123456789012345678901234567890"}) {
    std::memset(ScreenMemory, 0, kScreenBytes);
    DrawPageText(1, 2, Record(text).bytes);
    for (int row = 0; row < 200; ++row)
      for (int column = 0; column < 320; ++column)
        ASSERT_EQ(Pixel(row, column), Lit(text, row, column) ? 1 : 0)
            << "\"" << text << "\" at " << column << "," << row;
  }
}

TEST_F(PromoTextBandTest, SpanRunsFromX0Plus1ToX0Plus8nPlus7CentredOn164) {
  // The span reaches its ends when the first glyph's bottom row starts at
  // its left edge and the last glyph's top row reaches its right edge.
  int left = -1, right = -1;
  for (int c = 0; c < 128; ++c) {
    if (left < 0 && (RomGlyphRow(static_cast<uint8_t>(c), 7) & 0x80)) left = c;
    if (right < 0 && (RomGlyphRow(static_cast<uint8_t>(c), 0) & 0x01)) right = c;
  }
  ASSERT_GE(left, 0) << "no glyph fills its bottom-left pixel";
  ASSERT_GE(right, 0) << "no glyph fills its top-right pixel";
  for (int n : {30, 16, 2}) {
    std::string text(static_cast<size_t>(n), 'x');
    text.front() = static_cast<char>(left);
    text.back() = static_cast<char>(right);
    std::memset(ScreenMemory, 0, kScreenBytes);
    DrawPageText(1, 2, Record(text).bytes);
    int first = 320, last = -1;
    for (int row = kBandTop; row < kBandTop + 8; ++row)
      for (int column = 0; column < 320; ++column)
        if (Pixel(row, column) != 0) {
          first = std::min(first, column);
          last = std::max(last, column);
        }
    int x0 = (320 - 8 * n) / 2;
    EXPECT_EQ(first, x0 + 1) << n;
    EXPECT_EQ(last, x0 + 8 * n + 7) << n;
    EXPECT_EQ(first + last, 2 * 164) << n;
  }
}

TEST_F(PromoTextBandTest, PagesCrossFadeThroughColoursOneTwoAndThree) {
  const std::string first = "NoRtHeRn StAtIoN";
  const std::string second = "WHQ For :";
  const std::string third = "Umbral Tide";
  // Page 0: the band is black, the wipe changes nothing, all new pixels are 1.
  RecolourBand(1, 2);
  DrawPageText(1, 2, Record(first).bytes);
  int lit = 0;
  for (int i = kBandStart; i < kScreenBytes; ++i) {
    ASSERT_TRUE(ScreenMemory[i] == 0 || ScreenMemory[i] == 1);
    lit += ScreenMemory[i];
  }
  EXPECT_GT(lit, 0);

  // Page 1: the new line in 2, the previous one in 1, where both are lit 3.
  RecolourBand(2, 1);
  DrawPageText(2, 1, Record(second).bytes);
  int overlaps = 0;
  for (int row = kBandTop; row < kBandTop + 8; ++row)
    for (int column = 0; column < 320; ++column) {
      bool old = Lit(first, row, column);
      bool now = Lit(second, row, column);
      uint8_t expected = old && now ? 3 : now ? 2 : old ? 1 : 0;
      ASSERT_EQ(Pixel(row, column), expected) << column << "," << row;
      overlaps += old && now;
    }
  EXPECT_GT(overlaps, 0) << "the test lines should overlap somewhere";

  // Page 2: the line of two pages ago vanishes; the previous one is whole in 2.
  RecolourBand(1, 2);
  for (int row = 0; row < 200; ++row)
    for (int column = 0; column < 320; ++column)
      if (row >= kBandTop) {
        ASSERT_EQ(Pixel(row, column), Lit(second, row, column) ? 2 : 0);
      }
  DrawPageText(1, 2, Record(third).bytes);
  for (int row = kBandTop; row < kBandTop + 8; ++row)
    for (int column = 0; column < 320; ++column) {
      bool old = Lit(second, row, column);
      bool now = Lit(third, row, column);
      ASSERT_EQ(Pixel(row, column), old && now ? 3 : now ? 1 : old ? 2 : 0);
    }
}

TEST_F(PromoTextBandTest, AnEmptyPageLetsThePreviousLineFadeAloneThenLeavesNothing) {
  const std::string line = "Call : +99";
  RecolourBand(1, 2);
  DrawPageText(1, 2, Record(line).bytes);
  RecolourBand(2, 1);
  DrawPageText(2, 1, Record("").bytes);
  for (int i = kBandStart; i < kScreenBytes; ++i) ASSERT_LE(ScreenMemory[i], 1);
  RecolourBand(1, 2);
  for (int i = kBandStart; i < kScreenBytes; ++i) ASSERT_EQ(ScreenMemory[i], 0);
}

TEST_F(PromoTextBandTest, DrawingTheSameLineTwicePaintsItAllInColourThree) {
  const std::string line = "Brasslight Design";
  DrawPageText(1, 2, Record(line).bytes);
  RecolourBand(2, 1);
  DrawPageText(2, 1, Record(line).bytes);
  for (int row = kBandTop; row < kBandTop + 8; ++row)
    for (int column = 0; column < 320; ++column)
      ASSERT_EQ(Pixel(row, column), Lit(line, row, column) ? 3 : 0);
}

}  // namespace
