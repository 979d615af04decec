// The window's picture arithmetic: where the picture goes, how it is
// scaled, the colour table, the F12 screenshot and the start size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "machine/machine_state.h"
#include "machine/services.h"
#include "picture/text_render.h"
#include "picture/scaler.h"
#include "tests/fake_host.h"

namespace {

// Without square, the picture is shown at 4:3 whatever the source size. 1280x720 gets a picture
// 960 wide, which leaves bars of (1280 − 960) / 2 = 160. With square, the source ratio is kept:
// 640x400 in 1000x400 is 640 wide at x = 180.
TEST(WindowPicture, FitsTheAspectIntoTheOutputCentred) {
  struct Case {
    int outW, outH, srcW, srcH;
    bool square;
    int x, y, w, h;
  };
  const Case cases[] = {
      {960, 720, 320, 200, false, 0, 0, 960, 720},        // exactly 4:3
      {1280, 720, 320, 200, false, 160, 0, 960, 720},     // bars left and right
      {800, 800, 320, 200, false, 0, 100, 800, 600},      // bars above and below
      {1920, 1080, 720, 400, false, 240, 0, 1440, 1080},  // text page, 4:3 too
      {640, 400, 320, 200, true, 0, 0, 640, 400},         // square pixels: 16:10
      {1000, 400, 640, 400, true, 180, 0, 640, 400},
      {3, 2, 320, 200, false, 0, 0, 3, 2},  // tiny but not empty
      {0, 0, 320, 200, false, 0, 0, 0, 0},  // minimised
  };
  for (const Case& c : cases) {
    int rect[4];
    // rect is filled as x, y, width, height.
    FitPicture(c.outW, c.outH, c.srcW, c.srcH, c.square, rect);
    EXPECT_EQ(rect[0], c.x) << c.outW << "x" << c.outH;
    EXPECT_EQ(rect[1], c.y) << c.outW << "x" << c.outH;
    EXPECT_EQ(rect[2], c.w) << c.outW << "x" << c.outH;
    EXPECT_EQ(rect[3], c.h) << c.outW << "x" << c.outH;
  }
}

// The expected factor is output / source rounded up, so 961 / 320 gives 4 and 1080 / 200 gives 6.
// It is then lowered until source × factor fits within the limit (20000 within 4096 gives 12), and
// it is never below 1, even for an empty output.
TEST(WindowPicture, TheIntegerStepCoversTheOutputWithinTheTextureLimit) {
  struct Case {
    int output, source, limit, factor;
  };
  const Case cases[] = {
      {960, 320, 16384, 3}, {961, 320, 16384, 4}, {720, 200, 16384, 4},   {1080, 200, 16384, 6},
      {100, 320, 16384, 1}, {0, 320, 16384, 1},   {20000, 320, 4096, 12}, {5000, 320, 100, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CoverFactor(c.output, c.source, c.limit), c.factor)
        << c.output << " from " << c.source << " within " << c.limit;
}

// With scale 0 the size is a multiple of 320x240, or of 320x200 for square pixels. 1920x1080 gets
// 4x (1280x960), not 5x, and a desktop smaller than 1x still gets 1x. A given scale is used as it
// is, even past the desktop: 3x square on 800x600 gives 960x600.
TEST(WindowPicture, TheStartSizeIsAWholeMultipleThatFitsTheDesktop) {
  struct Case {
    int scale;
    bool square;
    int desktopW, desktopH, w, h;
  };
  const Case cases[] = {
      {0, false, 1280, 1024, 960, 720}, {0, false, 1920, 1080, 1280, 960},
      {0, true, 1920, 1080, 1280, 800}, {0, false, 300, 200, 320, 240},
      {2, false, 800, 600, 640, 480},   {3, true, 800, 600, 960, 600},
  };
  for (const Case& c : cases) {
    int w = 0;
    int h = 0;
    StartWindowSize(c.scale, c.square, c.desktopW, c.desktopH, &w, &h);
    EXPECT_EQ(w, c.w) << "scale " << c.scale << " on " << c.desktopW << "x" << c.desktopH;
    EXPECT_EQ(h, c.h) << "scale " << c.scale << " on " << c.desktopW << "x" << c.desktopH;
  }
}

// Six-bit values expand to eight bits with opaque alpha: 63 → 0xFF, 21 → 0x55, 5 → 0x14, 42 →
// 0xAA. The all-zero entry 0 becomes opaque black.
TEST(WindowPicture, TheColourTableExpandsSixBitValues) {
  uint8_t palette[768] = {};
  palette[3 * 5 + 0] = 63;
  palette[3 * 5 + 2] = 21;
  palette[3 * 9 + 1] = 64 + 5;  // only the low six bits count
  palette[3 * 255 + 0] = palette[3 * 255 + 1] = palette[3 * 255 + 2] = 42;
  uint32_t table[256];
  BuildArgbTable(palette, table);
  EXPECT_EQ(table[0], 0xFF000000u);
  EXPECT_EQ(table[5], 0xFFFF0055u);
  EXPECT_EQ(table[9], 0xFF001400u);
  EXPECT_EQ(table[255], 0xFFAAAAAAu);
}

// The last argument is the pitch in pixels. Each row fills 3 of its 5 pixels, and the two padding
// pixels must keep the sentinel.
TEST(WindowPicture, ConversionFillsRowsAndLeavesThePitchPadding) {
  uint32_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = 0xFF000000u | static_cast<uint32_t>(i) * 0x010101u;
  const uint8_t indices[2 * 3] = {1, 2, 3, 4, 5, 6};
  uint32_t out[2 * 5];
  for (auto& p : out) p = 0xDEADBEEFu;
  ConvertToArgb(indices, 3, 2, table, out, 5);
  const uint32_t expected[10] = {table[1], table[2], table[3], 0xDEADBEEFu, 0xDEADBEEFu,
                                 table[4], table[5], table[6], 0xDEADBEEFu, 0xDEADBEEFu};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i], expected[i]) << i;
}

// The scaling as the renderer does it, step by step: every pixel copied
// into a whole multiple of itself, then sampled linearly at the centre of
// each output pixel.
std::vector<double> ReferenceScale(const std::vector<uint8_t>& source, int width, int height,
                                   int outWidth, int outHeight) {
  // A limit of 1 << 30 means the factor is just output / source rounded up.
  const int kx = CoverFactor(outWidth, width, 1 << 30);
  const int ky = CoverFactor(outHeight, height, 1 << 30);
  const int bigWidth = width * kx;
  const int bigHeight = height * ky;
  // Nearest copy into the enlarged image: enlarged pixel (x, y) is source pixel (x / kx, y / ky).
  auto sample = [&](int x, int y) { return double(source[(y / ky) * width + x / kx]); };
  std::vector<double> out(static_cast<size_t>(outWidth) * outHeight);
  for (int y = 0; y < outHeight; ++y) {
    // Maps the centre of output row y back into the enlarged image. For 320x200 to 960x720, ky = 4
    // and bigHeight = 800, so row 0 samples at 0.5·800/720 − 0.5 ≈ 0.056. The clamp at 0 keeps
    // rows near the top from reaching a negative row when shrinking.
    double v = std::max(0.0, (y + 0.5) * bigHeight / outHeight - 0.5);
    const int y0 = int(v);
    // The bottom neighbour is clamped so that the last row reads inside the image.
    const int y1 = std::min(y0 + 1, bigHeight - 1);
    const double fy = v - y0;
    for (int x = 0; x < outWidth; ++x) {
      double u = std::max(0.0, (x + 0.5) * bigWidth / outWidth - 0.5);
      const int x0 = int(u);
      const int x1 = std::min(x0 + 1, bigWidth - 1);
      const double fx = u - x0;
      const double top = sample(x0, y0) * (1 - fx) + sample(x1, y0) * fx;
      const double bottom = sample(x0, y1) * (1 - fx) + sample(x1, y1) * fx;
      out[static_cast<size_t>(y) * outWidth + x] = top * (1 - fy) + bottom * fy;
    }
  }
  return out;
}

// Each grey entry has all three channels equal to its index, so any one output channel can be
// compared directly with the reference values.
class SoftScaling : public ::testing::Test {
 protected:
  SoftScaling() {
    // Grey levels: index i shows (i, i, i), so a channel is the index.
    for (int i = 0; i < 256; ++i) grey_[i] = 0xFF000000u | static_cast<uint32_t>(i) * 0x010101u;
  }
  // scaler_ keeps what SoftScale caches between calls. The changed-row test relies on this across
  // its two calls.
  SoftScaler scaler_;
  uint32_t grey_[256];
};

TEST_F(SoftScaling, MatchesNearestUpThenLinearDown) {
  struct Case {
    int width, height, outWidth, outHeight;
  };
  const Case cases[] = {
      {320, 200, 960, 720}, {320, 200, 1280, 960}, {320, 200, 1000, 750},
      {640, 400, 640, 480}, {320, 200, 320, 240},  {320, 200, 100, 75},
      {320, 200, 1440, 1080}, {720, 400, 1000, 750}, {64, 40, 400, 300},
  };
  // Streamed rows (the window's) must come out as the cached ones do, on
  // rows that start anywhere in a 16-byte line.
  for (const bool stream : {false, true})
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " to " +
                 std::to_string(c.outWidth) + "x" + std::to_string(c.outHeight) +
                 (stream ? ", streamed" : ""));
    // A fresh scaler per case, so nothing cached for one size carries into the next.
    scaler_ = SoftScaler{};
    scaler_.stream = stream;
    std::vector<uint8_t> source(static_cast<size_t>(c.width) * c.height);
    uint32_t state = 12345;
    // Fixed-seed congruential generator whose top byte fills the source, so a failure repeats
    // exactly.
    for (auto& s : source) s = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24);
    // With 7 spare pixels (28 bytes) per row, successive rows start at different offsets within a
    // 16-byte line.
    const int pitch = c.outWidth + 7;
    std::vector<uint32_t> out(static_cast<size_t>(pitch) * c.outHeight);
    int band[2];
    // A null changed list asks for a full redraw. band returns the drawn rows as [band[0],
    // band[1]).
    SoftScale(&scaler_, source.data(), c.width, c.height, grey_, nullptr, out.data(), c.outWidth,
              c.outHeight, pitch, band);
    EXPECT_EQ(band[0], 0);
    EXPECT_EQ(band[1], c.outHeight);
    const std::vector<double> expected =
        ReferenceScale(source, c.width, c.height, c.outWidth, c.outHeight);
    for (int y = 0; y < c.outHeight; ++y)
      for (int x = 0; x < c.outWidth; ++x) {
        const uint32_t pixel = out[static_cast<size_t>(y) * pitch + x];
        const double want = expected[static_cast<size_t>(y) * c.outWidth + x];
        // Allows 1.5 levels for rounding differences against the exact reference.
        ASSERT_LE(std::abs(double(pixel & 0xFF) - want), 1.5) << "at " << x << "," << y;
        ASSERT_EQ(pixel >> 24, 0xFFu);
        // Green must equal blue, as every grey table entry has them equal.
        ASSERT_EQ((pixel >> 8) & 0xFF, pixel & 0xFF);
      }
  }
}

TEST_F(SoftScaling, EverySourceRowKeepsTheSameHeight) {
  // Alternating black and white rows at 3.6 output rows each: every source
  // row shows as 2 or 3 rows at its full colour, at most one blended row
  // between two, never a row lost or widened as plain nearest or plain
  // linear scaling would give.
  std::vector<uint8_t> source(320 * 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) source[y * 320 + x] = y % 2 ? 255 : 0;
  std::vector<uint32_t> out(960 * 720);
  int band[2];
  SoftScale(&scaler_, source.data(), 320, 200, grey_, nullptr, out.data(), 960, 720, 960, band);
  std::vector<int> runs;
  int previous = -1;
  int blended = 0;
  // Walks the first column. previous = −2 marks a blended row, so the next full-colour row always
  // starts a new run and two blends in a row are caught.
  for (int y = 0; y < 720; ++y) {
    const int level = int(out[static_cast<size_t>(y) * 960] & 0xFF);
    if (level != 0 && level != 255) {
      ++blended;
      EXPECT_NE(previous, -2) << "two blended rows at " << y;
      previous = -2;
      continue;
    }
    if (level == previous) {
      ++runs.back();
    } else {
      runs.push_back(1);
    }
    previous = level;
  }
  // Exactly 200 runs means no source row was lost or merged into its neighbour.
  ASSERT_EQ(runs.size(), 200u);
  for (size_t r = 0; r < runs.size(); ++r) EXPECT_TRUE(runs[r] == 2 || runs[r] == 3) << "row " << r;
  // Plain nearest scaling would give no blended rows at all.
  EXPECT_GT(blended, 100);
}

// The first call draws everything and fills the cache. The second marks only source row 100 as
// changed.
TEST_F(SoftScaling, OnlyRowsThatDependOnAChangedSourceRowAreDrawn) {
  std::vector<uint8_t> source(320 * 200, 10);
  std::vector<uint32_t> out(960 * 720, 0);
  int band[2];
  SoftScale(&scaler_, source.data(), 320, 200, grey_, nullptr, out.data(), 960, 720, 960, band);
  // Any pixel drawn by the second call loses this marker.
  for (auto& p : out) p = 0x12345678u;  // anything drawn again shows
  bool changed[200] = {};
  changed[100] = true;
  for (int x = 0; x < 320; ++x) source[100 * 320 + x] = 200;
  SoftScale(&scaler_, source.data(), 320, 200, grey_, changed, out.data(), 960, 720, 960, band);
  // Source row 100 covers output rows 360 to 363.6; with its blends 359..364.
  EXPECT_GE(band[0], 358);
  // Allows about one row either way around the expected 359 to 365.
  EXPECT_LE(band[0], 360);
  EXPECT_GE(band[1], 364);
  EXPECT_LE(band[1], 366);
  for (int y = 0; y < 720; ++y) {
    // Column 480 is redrawn exactly on the rows inside the reported band.
    const bool inBand = y >= band[0] && y < band[1];
    EXPECT_EQ(out[static_cast<size_t>(y) * 960 + 480] != 0x12345678u, inBand) << "row " << y;
  }
  // Row 361 lies wholly inside source row 100's span, so it shows the new value 200 unblended.
  EXPECT_EQ(out[static_cast<size_t>(361) * 960] & 0xFF, 200u);
}

// rgb_ is sized for the largest shot, 1600x1200 RGB. Take first renders the text page into page_
// in text mode and composes from it; in graphics mode it composes straight from ScreenMemory.
class Screenshot : public ::testing::Test {
 protected:
  Screenshot() : rgb_(1600 * 1200 * 3) {}

  const uint8_t* At(int x, int y) const { return &rgb_[(static_cast<size_t>(y) * width_ + x) * 3]; }
  void Take() {
    const bool text = Machine.mode == kTextMode;
    if (text) RenderTextIndices(page_.data(), false);
    ComposeScreenshot(text ? page_.data() : ScreenMemory, text, Machine.palette, square_,
                      rgb_.data(), &width_, &height_);
  }

  FakeHost host_;
  std::vector<uint8_t> rgb_;
  std::vector<uint8_t> page_ = std::vector<uint8_t>(kTextPixelWidth * kTextPixelHeight);
  bool square_ = false;
  int width_ = 0;
  int height_ = 0;
};

// Each 320x200 pixel becomes a 5x6 block of the 1600x1200 shot. Entry 9 (63, 21, 0) shows as (255,
// 85, 0). The loops also check the one-pixel border around the block of pixel (11, 7).
TEST_F(Screenshot, GraphicsPixelsBecomeFiveBySixBlocks) {
  SetDisplayMode(kGraphicsMode);
  SetPaletteEntry(0, 0, 0, 0);
  SetPaletteEntry(9, 63, 21, 0);
  ScreenMemory[7 * 320 + 11] = 9;
  Take();
  ASSERT_EQ(width_, 1600);
  ASSERT_EQ(height_, 1200);
  for (int y = 6 * 7 - 1; y <= 6 * 8; ++y)
    for (int x = 5 * 11 - 1; x <= 5 * 12; ++x) {
      const bool inside = x >= 55 && x < 60 && y >= 42 && y < 48;
      EXPECT_EQ(At(x, y)[0], inside ? 255 : 0) << x << "," << y;
      EXPECT_EQ(At(x, y)[1], inside ? 85 : 0) << x << "," << y;
    }
  // With square pixels each one is 5x5, so row 7 covers y 35 to 39 and y 40 is outside it.
  square_ = true;
  Take();
  EXPECT_EQ(width_, 1600);
  EXPECT_EQ(height_, 1000);
  EXPECT_EQ(At(55, 35)[0], 255);
  EXPECT_EQ(At(55, 40)[0], 0);
}

TEST_F(Screenshot, TheTextPageIsDoubledAndStretchedToFourByThree) {
  WriteTextCell(0, 0, 0xDB, 0x0F);
  Take();
  ASSERT_EQ(width_, 1440);
  ASSERT_EQ(height_, 1080);
  // The first cell row covers 16 of 400 pixel rows: 43.2 of 1080; the
  // 9-dot cell 18 of 1440 columns.
  EXPECT_EQ(At(0, 0)[0], 255);
  EXPECT_EQ(At(17, 43)[0], 255);
  EXPECT_EQ(At(18, 0)[0], 0);
  EXPECT_EQ(At(0, 44)[0], 0);
  // With square pixels the page is only doubled, to 1440x800, so the first cell row covers rows 0
  // to 31.
  square_ = true;
  Take();
  EXPECT_EQ(width_, 1440);
  EXPECT_EQ(height_, 800);
  EXPECT_EQ(At(17, 31)[0], 255);
  EXPECT_EQ(At(0, 32)[0], 0);
}

}  // namespace
