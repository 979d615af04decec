// The frame: logo, text slots, status bar.
#include <gtest/gtest.h>

#include <memory>

#include "draw/content.h"
#include "draw/text.h"
#include "reader/compose.h"
#include "tests/reader_fixture.h"

namespace {
struct ComposeTest : ::testing::Test {
  std::unique_ptr<ReaderFixture> f = std::make_unique<ReaderFixture>();
  ComposeTest() { BuildGlyphFont(); }
  uint8_t At(int x, int y) const { return f->frame[y * 320 + x]; }
};
}  // namespace

TEST_F(ComposeTest, ZoomedLogoRowsPerInset) {
  // every source pixel set: the drawn rows show where the logo lands
  std::memset(f->logo, 200, 320 * 50);
  for (int x = 0; x < 50; ++x) f->logo[x * 320 + 318] = 0;  // column 318 is empty in the logo
  const struct {
    int inset, bottom, top;
  } cases[] = {{0, 52, 3}, {1, 51, 3}, {2, 50, 4}, {3, 49, 5}, {4, 48, 6}, {5, 47, 7}};
  // The frame's own colour 9 shows wherever the logo's pixel is 0.
  constexpr uint8_t kUnder = 9;
  for (const auto& c : cases) {
    std::memset(f->frame, kUnder, kFrameBytes);
    auto i = static_cast<int16_t>(c.inset);
    DrawZoomedLogo(320, 50, i, i, static_cast<int16_t>(320 - i), static_cast<int16_t>(50 - i));
    int rows = 0;
    for (int y = 0; y < 200; ++y) {
      bool drawn = At(160, y) != kUnder;
      EXPECT_EQ(drawn, y >= c.top && y <= c.bottom) << "inset " << c.inset << " row " << y;
      if (drawn) {
        EXPECT_EQ(At(160, y), 200) << "inset " << c.inset << " row " << y;
      }
      rows += drawn;
    }
    EXPECT_EQ(At(c.inset, c.bottom), 200) << c.inset;
    if (c.inset > 0) EXPECT_EQ(At(c.inset - 1, c.bottom), kUnder) << c.inset;
    else EXPECT_EQ(At(0, c.bottom + 1), kUnder);  // the 321st pixel samples the empty column 318
    EXPECT_EQ(rows, c.bottom - c.top + 1);
  }
}

TEST_F(ComposeTest, LayoutOfTheFrame) {
  std::memset(f->fire, 17, kFireBytes);
  ComposeFrame();
  for (int i = 0; i < 2140; ++i) ASSERT_EQ(f->frame[i], 0) << i;
  // rows 7 to 104 behind the text are black, the fire shows from row 105
  EXPECT_EQ(At(300, 104), 0);
  EXPECT_EQ(At(318, 105), 17);
  EXPECT_EQ(At(318, 190), 17);
  // the gradient line and the status bar's ramps
  EXPECT_EQ(At(0, 191), 50);
  EXPECT_EQ(At(160, 191), 130);
  EXPECT_EQ(At(319, 191), 50);
  EXPECT_EQ(At(0, 199), 0);
  EXPECT_EQ(At(160, 199), 80);
  EXPECT_EQ(At(161, 199), 79);
  // the progress box: frame 241, empty bar rows 0, 4, 8, 12, 16
  for (int x = 249; x <= 300; ++x) {
    EXPECT_EQ(At(x, 192), 241);
    EXPECT_EQ(At(x, 198), 241);
  }
  for (int y = 193; y <= 197; ++y) {
    EXPECT_EQ(At(249, y), 241);
    EXPECT_EQ(At(300, y), 241);
    EXPECT_EQ(At(275, y), (y - 193) * 4);
  }
  EXPECT_EQ(TextColour, 3);  // left by the per-cent figure
}

TEST_F(ComposeTest, FirstInfoLineSitsBelowTheLogoAtTheTop) {
  ComposeFrame();
  // line 6 in slot 6 at pen y 53: glyph rows 54 to 61; slots 1 to 5 empty
  int textRows[200] = {};
  for (int y = 7; y < 105; ++y)
    for (int x = 0; x < 320; ++x)
      if (At(x, y) >= 240) ++textRows[y];
  for (int y = 7; y <= 53; ++y) EXPECT_EQ(textRows[y], 0) << y;
  int title = 0;
  for (int y = 54; y <= 60; ++y) title += textRows[y];
  EXPECT_GT(title, 50);
}

TEST_F(ComposeTest, PerCentFigureAndBar) {
  const struct {
    int top, percent, bar;
  } cases[] = {{0, 0, 0}, {100, 52, 26}, {188, 99, 49}, {189, 100, 50}, {190, 100, 50}};
  for (const auto& c : cases) {
    TopLine = static_cast<int16_t>(c.top);
    ComposeFrame();
    int bar = 0;
    for (int x = 250; x < 300; ++x) bar += At(x, 195) == 2 * 4 + 100;
    EXPECT_EQ(bar, c.bar) << c.top;
    // the "%" always covers columns 314 to 317; the figure's digits stand left of it
    int digits = c.percent >= 100 ? 3 : c.percent >= 10 ? 2 : 1;
    bool white = false;
    for (int y = 193; y <= 198; ++y)
      for (int x = 313 - 4 * digits + 1; x <= 313; ++x) white |= At(x, y) == 255;
    EXPECT_TRUE(white) << c.top;
    bool leftOfFigureWhite = false;
    for (int y = 193; y <= 198; ++y)
      for (int x = 302; x <= 313 - 4 * digits; ++x) leftOfFigureWhite |= At(x, y) == 255;
    EXPECT_FALSE(leftOfFigureWhite) << c.top;
  }
}
