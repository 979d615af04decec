// The frame: logo, text slots, status bar.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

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

namespace {

// A small fixed generator, so that every run compares the same pictures.
struct Lcg {
  uint32_t state;
  uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 24;
  }
};

}  // namespace

TEST_F(ComposeTest, EveryLogoKernelDrawsThePortableKernelsBytes) {
  // Half the source pixels transparent, the others any colour, and the
  // frame beneath a pattern of its own, so that both sides of the mask show.
  Lcg random{7};
  for (uint8_t& p : f->logo) p = random.Next() < 128 ? 0 : static_cast<uint8_t>(random.Next());
  std::vector<uint8_t> under(kFrameBytes);
  for (uint8_t& p : under) p = static_cast<uint8_t>(random.Next());
  std::vector<uint8_t> expected(kFrameBytes);

  struct Case {
    int sourceWidth, sourceHeight, x0, y0, x1, y1;
  };
  std::vector<Case> cases;
  // The reader's own pulse, and the same picture made wider, narrower, and
  // shrunk past half, which the shuffles cannot cover, at odd places.
  for (int inset = 0; inset <= 5; ++inset)
    cases.push_back({320, 50, inset, inset, 320 - inset, 50 - inset});
  for (int width :
       {1, 15, 16, 17, 31, 32, 33, 48, 100, 159, 160, 161, 170, 250, 319, 320, 321, 640, 900})
    cases.push_back({320, 50, 3, 60, 3 + width - 1, 60 + 37});
  // Narrow pictures: under 32 pixels the portable way is taken.
  for (int sourceWidth : {31, 32, 33, 47, 64})
    for (int width : {16, 40, 64, 100, 301})
      cases.push_back({sourceWidth, 30, 7, 20, 7 + width - 1, 71});
  // Taller than the rectangle, and the picture's whole height in few rows.
  cases.push_back({320, 80, 0, 100, 319, 130});
  cases.push_back({320, 12, 5, 40, 300, 150});

  const LogoKernel kernels[] = {LogoKernel::kSsse3, LogoKernel::kAvx2};
  int compared = 0;
  for (LogoKernel kernel : kernels) {
    if (!LogoKernelAvailable(kernel)) continue;
    for (const Case& c : cases) {
      auto draw = [&](LogoKernel k) {
        std::memcpy(f->frame, under.data(), kFrameBytes);
        DrawZoomedLogoWith(k, static_cast<int16_t>(c.sourceWidth),
                           static_cast<int16_t>(c.sourceHeight), static_cast<int16_t>(c.x0),
                           static_cast<int16_t>(c.y0), static_cast<int16_t>(c.x1),
                           static_cast<int16_t>(c.y1));
      };
      draw(LogoKernel::kPortable);
      std::memcpy(expected.data(), f->frame, kFrameBytes);
      ASSERT_NE(std::memcmp(expected.data(), under.data(), kFrameBytes), 0) << "nothing drawn";
      draw(kernel);
      ASSERT_EQ(std::memcmp(f->frame, expected.data(), kFrameBytes), 0)
          << "kernel " << int(kernel) << " source " << c.sourceWidth << "x" << c.sourceHeight
          << " to (" << c.x0 << "," << c.y0 << ")-(" << c.x1 << "," << c.y1 << ")";
      ++compared;
    }
  }
  // Every x86-64 processor of the last fifteen years has SSSE3.
#if defined(__x86_64__)
  EXPECT_GE(compared, static_cast<int>(cases.size()));
#else
  EXPECT_EQ(compared, 0);
#endif
}

TEST_F(ComposeTest, TheFastestLogoKernelIsAnAvailableOne) {
  const LogoKernel fastest = FastestLogoKernel();
  EXPECT_TRUE(LogoKernelAvailable(fastest));
  if (LogoKernelAvailable(LogoKernel::kAvx2)) {
    EXPECT_EQ(fastest, LogoKernel::kAvx2);
  } else if (LogoKernelAvailable(LogoKernel::kSsse3)) {
    EXPECT_EQ(fastest, LogoKernel::kSsse3);
  }
  EXPECT_TRUE(LogoKernelAvailable(LogoKernel::kPortable));
}
