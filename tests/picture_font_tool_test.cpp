// The build-time tool that takes the text page's glyphs from GNU Unifont
// stops the build with one clear line when the font does not fit.
#include <gtest/gtest.h>

#include <string>

#include "tests/run_util.h"

namespace {

const std::string kBlank(32, '0');  // an 8x16 glyph
const std::string kWide(64, 'F');   // a 16x16 glyph

TEST(Cp437FontTool, RejectsAFontThatLacksOrWidensAGlyph) {
  struct Case {
    const char* name;
    std::string font;  // empty: no file at all
    std::string message;
  };
  const Case cases[] = {
      {"missing glyph", "0020:" + kBlank + "\n",
       "U+263A (code page 437 character 0x01) is missing"},
      {"wide glyph", "0020:" + kBlank + "\n263A:" + kWide + "\n",
       "U+263A (code page 437 character 0x01) is 16 pixels wide"},
      {"malformed line", "0020:" + kBlank + "\nZZ20:" + kBlank + "\n", ":2: not a .hex glyph line"},
      {"no font", "", "cannot read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = MakeTempDir("cp437");
    if (!c.font.empty()) WriteFile(dir + "/font.hex", c.font);
    const RunResult run = RunIn(dir, CP437_FONT_TOOL, {"font.hex", "glyphs.h"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    EXPECT_TRUE(ReadFile(dir + "/glyphs.h").empty());
  }
}

TEST(Cp437FontTool, WritesAllGlyphsFromACompleteFont) {
  const std::string dir = MakeTempDir("cp437");
  const RunResult run = RunIn(dir, CP437_FONT_TOOL, {UNIFONT_HEX, "glyphs.h"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string header = ReadFile(dir + "/glyphs.h");
  EXPECT_NE(header.find("kCp437Glyphs[256][16]"), std::string::npos);
  // The full block of code 0xDB is 16 rows of 0xFF.
  std::string fullBlock = "{";
  for (int i = 0; i < 16; ++i) fullBlock += i ? ",0xFF" : "0xFF";
  EXPECT_NE(header.find(fullBlock + "}"), std::string::npos);
}

}  // namespace
