// The lettering picture and the 8x8 ROM-style glyphs as compiled.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "draw/content.h"
#include "machine/rom_font.h"

namespace {

TEST(Lettering, HoldsOnly0And239WithinColumns21To287) {
  int first = kLetteringWidth;
  int last = -1;
  int set = 0;
  for (int y = 0; y < kLetteringHeight; ++y) {
    for (int x = 0; x < kLetteringWidth; ++x) {
      const uint8_t p = LetteringPicture[y * kLetteringWidth + x];
      ASSERT_TRUE(p == 0 || p == 239) << "x " << x << " y " << y;
      if (p == 0) continue;
      ++set;
      first = std::min(first, x);
      last = std::max(last, x);
    }
  }
  EXPECT_GE(first, 21);
  EXPECT_LE(last, 287);
  // The name spans the logo, not a corner of it.
  EXPECT_GT(last - first, 240);
  EXPECT_GT(set, kLetteringWidth * kLetteringHeight / 8);
}

std::string Glyph(int code) {
  return std::string(reinterpret_cast<const char*>(RomFont + code * 8), 8);
}

TEST(RomGlyphs, SpaceIsBlankAndEveryPrintableCharacterIsDrawn) {
  EXPECT_EQ(Glyph(' '), std::string(8, '\0'));
  for (int code = 33; code <= 126; ++code) {
    EXPECT_NE(Glyph(code), std::string(8, '\0')) << "code " << code;
  }
}

TEST(RomGlyphs, PrintableCharactersDifferFromOneAnother) {
  std::map<std::string, int> seen;
  for (int code = 33; code <= 126; ++code) {
    auto [it, fresh] = seen.emplace(Glyph(code), code);
    EXPECT_TRUE(fresh) << "code " << code << " looks like code " << it->second;
  }
}

// The rightmost column is the gap between characters, as on the PC.
TEST(RomGlyphs, PrintableCharactersKeepTheRightColumnEmpty) {
  for (int code = 32; code <= 126; ++code) {
    for (int row = 0; row < 8; ++row) {
      EXPECT_EQ(RomFont[code * 8 + row] & 1, 0) << "code " << code << " row " << row;
    }
  }
}

// Capitals and digits stand on the same baseline and leave the descender row
// free; the descenders of g j p q y use it.
TEST(RomGlyphs, CapitalsShareABaselineAndDescendersGoBelowIt) {
  for (const char* p = "ABCDEFGHIJKLMNOPRSTUVWXYZ0123456789"; *p != '\0'; ++p) {
    EXPECT_NE(RomFont[*p * 8 + 6], 0) << *p;
    EXPECT_EQ(RomFont[*p * 8 + 7], 0) << *p;
  }
  for (const char* p = "gjpqy"; *p != '\0'; ++p) EXPECT_NE(RomFont[*p * 8 + 7], 0) << *p;
}

}  // namespace
