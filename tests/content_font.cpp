// The reader's 4x8 font as compiled: which codes have glyphs and the design
// rules that keep text on its line and frames joined.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "draw/content.h"

namespace {

// Pixel (row 1..8, column 1..4) of a code from 32 to 249; of 249 only the
// first ten bytes are stored, the rest reads as empty.
bool Pixel(int code, int row, int column) {
  const int index = (code - 32) * 32 + (row - 1) * 4 + (column - 1);
  return index < kFontDataBytes && FontData[index] != 0;
}

bool RowUsed(int code, int row) {
  for (int k = 1; k <= 4; ++k) {
    if (Pixel(code, row, k)) return true;
  }
  return false;
}

bool ColumnUsed(int code, int column) {
  for (int j = 1; j <= 8; ++j) {
    if (Pixel(code, j, column)) return true;
  }
  return false;
}

bool Blank(int code) {
  for (int j = 1; j <= 8; ++j) {
    if (RowUsed(code, j)) return false;
  }
  return true;
}

std::set<int> CodesWhere(bool (*rule)(int)) {
  std::set<int> codes;
  for (int code = 32; code <= 249; ++code) {
    if (rule(code)) codes.insert(code);
  }
  return codes;
}

std::set<int> Chars(const char* text) {
  std::set<int> codes;
  for (const char* p = text; *p != '\0'; ++p) codes.insert(static_cast<unsigned char>(*p));
  return codes;
}

TEST(ReaderFont, ExactlyTheListedCodesHaveGlyphs) {
  std::set<int> expected = {137, 168, 173, 179, 191, 192, 196, 217, 218, 249};
  for (int code = 33; code <= 126; ++code) expected.insert(code);
  EXPECT_EQ(CodesWhere([](int code) { return !Blank(code); }), expected);
}

TEST(ReaderFont, SetPixelsAre239) {
  for (int i = 0; i < kFontDataBytes; ++i) {
    ASSERT_TRUE(FontData[i] == 0 || FontData[i] == 239) << "byte " << i;
  }
}

TEST(ReaderFont, OnlyTheJoiningLinesUseTheGapColumnAndRowEight) {
  EXPECT_EQ(CodesWhere([](int code) { return ColumnUsed(code, 4); }), (std::set<int>{196, 218}));
  EXPECT_EQ(CodesWhere([](int code) { return RowUsed(code, 8); }), (std::set<int>{179, 218}));
}

TEST(ReaderFont, OnlyDescendersAndVerticalLinesReachRowSeven) {
  std::set<int> expected = Chars("$,;JQjq{|}");
  expected.insert({179, 218});
  EXPECT_EQ(CodesWhere([](int code) { return RowUsed(code, 7); }), expected);
}

TEST(ReaderFont, CapitalsAndDigitsFillRowsOneToSixThreePixelsWide) {
  for (int code : Chars("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")) {
    SCOPED_TRACE(std::string(1, static_cast<char>(code)));
    EXPECT_TRUE(RowUsed(code, 1));
    EXPECT_TRUE(RowUsed(code, 6));
    EXPECT_TRUE(ColumnUsed(code, 1));
    EXPECT_TRUE(ColumnUsed(code, 3));
  }
}

TEST(ReaderFont, SmallLettersAreSmallCapitalsWithDottedIAndJ) {
  for (int code = 'a'; code <= 'z'; ++code) {
    SCOPED_TRACE(std::string(1, static_cast<char>(code)));
    EXPECT_EQ(RowUsed(code, 1), code == 'i' || code == 'j');
    EXPECT_TRUE(RowUsed(code, 6));
    EXPECT_TRUE(ColumnUsed(code, 1));
    EXPECT_TRUE(ColumnUsed(code, 3));
  }
}

// The box lines must match exactly, or the section frames break apart.
TEST(ReaderFont, BoxLinesAreShapedToJoin) {
  struct Shape {
    int code;
    const char* rows[8];
  };
  const Shape shapes[] = {
      {196, {"....", "....", "####", "....", "....", "....", "....", "...."}},
      {179, {".#..", ".#..", ".#..", ".#..", ".#..", ".#..", ".#..", ".#.."}},
      {218, {"....", "....", ".###", ".#..", ".#..", ".#..", ".#..", ".#.."}},
      {217, {".#..", ".#..", "##..", "....", "....", "....", "....", "...."}},
      {249, {"....", "....", ".#..", "....", "....", "....", "....", "...."}},
  };
  for (const Shape& shape : shapes) {
    for (int j = 1; j <= 8; ++j) {
      for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(Pixel(shape.code, j, k), shape.rows[j - 1][k - 1] == '#')
            << "code " << shape.code << " row " << j << " column " << k;
      }
    }
  }
}

// Side by side, the horizontal line and the corners meet without a gap.
TEST(ReaderFont, HorizontalRunsMeetAcrossCells) {
  // ┌ then ─: the corner's arm reaches column 4, the line starts at column 1.
  EXPECT_TRUE(Pixel(218, 3, 4) && Pixel(196, 3, 1));
  // ─ then ┘: the line ends at column 4, the corner's arm starts at column 1.
  EXPECT_TRUE(Pixel(196, 3, 4) && Pixel(217, 3, 1));
  // ┌ above │ above ┘: column 2 runs through rows 8 and 1 of the next cell.
  EXPECT_TRUE(Pixel(218, 8, 2) && Pixel(179, 1, 2) && Pixel(179, 8, 2) && Pixel(217, 1, 2));
}

}  // namespace
