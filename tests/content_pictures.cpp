// The lettering picture and the 8x8 ROM-style glyphs as compiled and as
// the machine hands them out, and the glyphs' design as a set. (The tools
// check sizes, margins and that every printable character is drawn.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "draw/content.h"
#include "machine/rom_font.h"
#include "machine/services.h"

namespace {

// Text art rows of a source: lines of '#' and '.' alone.
std::vector<std::string> ArtRows(const char* path) {
  std::vector<std::string> rows;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.find_first_not_of(".#") == std::string::npos) rows.push_back(line);
  }
  return rows;
}

// Every pixel where the source put it, and a name that spans the logo.
TEST(Lettering, CompiledAsTheSourceDrawsIt) {
  const std::vector<std::string> rows = ArtRows(READER_LETTERING_SOURCE);
  ASSERT_EQ(rows.size(), static_cast<size_t>(kLetteringHeight));
  int first = kLetteringWidth;
  int last = -1;
  int set = 0;
  int wrong = 0;
  for (int y = 0; y < kLetteringHeight; ++y) {
    for (int x = 0; x < kLetteringWidth; ++x) {
      const bool drawn = rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#';
      wrong += LetteringPicture[y * kLetteringWidth + x] != (drawn ? 239 : 0);
      if (!drawn) continue;
      ++set;
      first = std::min(first, x);
      last = std::max(last, x);
    }
  }
  EXPECT_EQ(wrong, 0);
  // The name spans the logo, not a corner of it.
  EXPECT_GT(last - first, 240);
  EXPECT_GT(set, kLetteringWidth * kLetteringHeight / 8);
}

// What the machine hands out for each glyph row is the source's row, bit 7
// the leftmost pixel; codes above 127 read as their lower half.
TEST(RomGlyphs, MachineGivesTheSourceRows) {
  std::ifstream in(ROM_FONT_SOURCE);
  std::string line;
  int glyphs = 0;
  while (std::getline(in, line)) {
    if (line.rfind("glyph ", 0) != 0) continue;
    const int code = std::stoi(line.substr(6));
    ++glyphs;
    for (int row = 0; row < 8; ++row) {
      std::getline(in, line);
      uint8_t bits = 0;
      for (int k = 0; k < 8; ++k) bits = static_cast<uint8_t>(bits | (line[static_cast<size_t>(k)] == '#' ? 0x80 >> k : 0));
      EXPECT_EQ(RomGlyphRow(static_cast<uint8_t>(code), static_cast<uint8_t>(row)), bits) << code << " row " << row;
      EXPECT_EQ(RomGlyphRow(static_cast<uint8_t>(code + 128), static_cast<uint8_t>(row)), bits) << code + 128;
    }
  }
  EXPECT_EQ(glyphs, 128);
}

std::string Glyph(int code) {
  return std::string(reinterpret_cast<const char*>(RomFont + code * 8), 8);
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
