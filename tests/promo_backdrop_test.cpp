// The promo's backdrop: sine table, texture, rotozoom mapping, motion and
// the overlay, checked against the mapping written out in closed form.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "promo/backdrop.h"
#include "promo/content.h"
#include "promo/sine_table.h"
#include "promo/state.h"
#include "promo/texture.h"
#include "tests/fake_host.h"

namespace {

// Each test gets a freshly built sine table and a zeroed backdrop buffer that the global
// BackdropBuffer points into.
class PromoBackdropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildSineTable();
    buffer.assign(kBackdropBytes, 0);
    BackdropBuffer = buffer.data();
  }
  // Clears the global so that nothing reaches the vector once the fixture is gone.
  void TearDown() override { BackdropBuffer = nullptr; }

  FakeHost host;  // resets the machine, the generator included
  std::vector<uint8_t> buffer;
};

// The first five entries and the quarter points fix the scale: 256 at a quarter turn of 64 steps.
TEST_F(PromoBackdropTest, SineTableIsTheRoundedSineWithACosineTail) {
  const int first[] = {0, 6, 13, 19, 25};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(SineTable[i], first[i]) << i;
  EXPECT_EQ(SineTable[64], 256);
  EXPECT_EQ(SineTable[128], 0);
  EXPECT_EQ(SineTable[192], -256);
  EXPECT_EQ(SineTable[255], -6);
  // The second half is the first half negated, and every entry past 256 repeats the one 256 before
  // it.
  for (int i = 1; i < 128; ++i) EXPECT_EQ(SineTable[128 + i], -SineTable[i]) << i;
  for (int i = 256; i < kSineEntries; ++i) EXPECT_EQ(SineTable[i], SineTable[i - 256]) << i;
}

TEST_F(PromoBackdropTest, TextureIsFilledColumnByColumnFromTheGenerator) {
  FillTexture();
  // The generator from state 0: state 1 draws 0, the next state draws 1.
  EXPECT_EQ(Texture[0], 5);
  EXPECT_EQ(Texture[32], 7);
  uint32_t state = 0;
  for (int x = 0; x < 32; ++x) {
    for (int y = 0; y < 32; ++y) {
      // Replays the generator: a 32-bit linear congruential step, then the top five bits of state
      // × 32 as a draw from 0 to 31. y runs inside x, so successive draws go down a column, with
      // texel = 2·draw + 5.
      state = state * 134775813u + 1u;
      auto draw = static_cast<uint32_t>((static_cast<uint64_t>(state) * 32) >> 32);
      ASSERT_EQ(Texture[32 * y + x], 2 * draw + 5) << "texel " << x << "," << y;
    }
  }
  // Draws from 0 to 31 map to the odd values 5 to 67.
  for (uint8_t texel : Texture) {
    EXPECT_EQ(texel % 2, 1);
    EXPECT_GE(texel, 5);
    EXPECT_LE(texel, 67);
  }
}

// The expected steps fit duX = floor(c·zoom/32), dvX = floor(s·zoom/128), duY = floor(−s·zoom/32)
// and dvY = floor(c·zoom/128), where s = SineTable[angle] and c = SineTable[angle + 64]. For angle
// 192 and zoom 150, s = −256 and c = 0, which gives dvX −300 and duY 1200.
TEST_F(PromoBackdropTest, StepsRoundProductsTowardsMinusInfinity) {
  struct Case {
    uint8_t angle, zoom;
    int16_t duX, dvX, duY, dvY;
  };
  const Case cases[] = {
      {0, 128, 1024, 0, 0, 256},    // texels 2 pixels wide, 1 row high
      {64, 128, 0, 256, -1024, 0},  // a quarter turn
      {255, 3, 24, -1, 0, 6},       // sine -6: -18 / 128 rounds down to -1, not 0
      {1, 3, 24, 0, -1, 6},         // -18 / 32 rounds down to -1, not 0
      {192, 150, 0, -300, 1200, 0},
      {128, 2, -16, 0, 0, -4},
  };
  for (const Case& c : cases) {
    RotozoomSteps s = ComputeRotozoomSteps(c.angle, c.zoom);
    EXPECT_EQ(s.duX, c.duX) << int(c.angle) << "/" << int(c.zoom);
    EXPECT_EQ(s.dvX, c.dvX) << int(c.angle) << "/" << int(c.zoom);
    EXPECT_EQ(s.duY, c.duY) << int(c.angle) << "/" << int(c.zoom);
    EXPECT_EQ(s.dvY, c.dvY) << int(c.angle) << "/" << int(c.zoom);
  }
}

// Pixel (x, y) samples u and v wrapped to 16 bits. The texel column is the top five bits of u and
// the row is bits 8 to 12 of v, so one texel spans 2048 in u and 256 in v.
TEST_F(PromoBackdropTest, RotozoomMatchesTheClosedFormMapping) {
  FillTexture();
  struct Case {
    uint16_t u, v;
    uint8_t angle, zoom;
  };
  const Case cases[] = {
      {0, 0, 0, 128}, {kOriginU, kOriginV, 37, 3}, {0xFFFF, 0x1234, 200, 150},
      {0x8000, 0x1000, 255, 2}, {0x0123, 0xFEDC, 125, 77},
  };
  for (const Case& c : cases) {
    // Bytes from 58880 onwards, past the 184 drawn rows, are filled with 0xAA so that any write
    // beyond the picture shows up at the end of the case.
    std::memset(BackdropBuffer + 58880, 0xAA, kBackdropBytes - 58880);
    DrawRotozoom(c.u, c.v, c.angle, c.zoom);
    RotozoomSteps s = ComputeRotozoomSteps(c.angle, c.zoom);
    int mismatches = 0;
    for (int y = 0; y < 184; ++y) {
      for (int x = 0; x < 320; ++x) {
        // Column x samples the origin plus (x - 159) steps right and (y - 100) down.
        auto u = static_cast<uint16_t>(c.u + (x - 159) * s.duX + (y - 100) * s.duY);
        auto v = static_cast<uint16_t>(c.v + (x - 159) * s.dvX + (y - 100) * s.dvY);
        uint8_t expected = Texture[32 * ((v >> 8) & 31) + (u >> 11)];
        // Only the first three mismatches are reported, so one wrong case doesn't flood the log.
        if (BackdropBuffer[320 * y + x] != expected && ++mismatches <= 3)
          ADD_FAILURE() << "angle " << int(c.angle) << " zoom " << int(c.zoom) << " at " << x
                        << "," << y;
      }
    }
    EXPECT_EQ(mismatches, 0);
    // Column 159 of row 100 is the origin itself.
    EXPECT_EQ(BackdropBuffer[320 * 100 + 159], Texture[32 * ((c.v >> 8) & 31) + (c.u >> 11)]);
    for (int i = 58880; i < kBackdropBytes; ++i) ASSERT_EQ(BackdropBuffer[i], 0xAA) << i;
  }
}

// Both draws start from the same 0xAA fill, so bytes the portable kernel leaves alone must be left
// alone by the other kernels too. Unavailable kernels are skipped, which leaves nothing to compare
// off x86-64.
TEST_F(PromoBackdropTest, EveryKernelDrawsThePortableKernelsBytes) {
  FillTexture();
  const RotozoomKernel kernels[] = {RotozoomKernel::kSse2, RotozoomKernel::kAvx2};
  std::vector<uint8_t> expected(kBackdropBytes);
  int compared = 0;
  for (RotozoomKernel kernel : kernels) {
    if (!RotozoomKernelAvailable(kernel)) continue;
    for (int angle = 0; angle < 256; ++angle) {
      for (int zoom : {0, 1, 2, 3, 77, 127, 128, 150, 255}) {
        // Origins with the low bits set too, so that carries into the
        // texel bits are exercised.
        auto u = static_cast<uint16_t>(kOriginU + 977 * angle);
        auto v = static_cast<uint16_t>(kOriginV - 613 * angle);
        std::memset(BackdropBuffer, 0xAA, kBackdropBytes);
        DrawRotozoomWith(RotozoomKernel::kPortable, u, v, static_cast<uint8_t>(angle),
                         static_cast<uint8_t>(zoom));
        std::memcpy(expected.data(), BackdropBuffer, kBackdropBytes);
        std::memset(BackdropBuffer, 0xAA, kBackdropBytes);
        DrawRotozoomWith(kernel, u, v, static_cast<uint8_t>(angle), static_cast<uint8_t>(zoom));
        ASSERT_EQ(std::memcmp(BackdropBuffer, expected.data(), kBackdropBytes), 0)
            << "kernel " << int(kernel) << " angle " << angle << " zoom " << zoom;
        ++compared;
      }
    }
  }
  // SSE2 is part of every x86-64 processor.
#if defined(__x86_64__)
  EXPECT_GE(compared, 256 * 9);
#else
  EXPECT_EQ(compared, 0);
#endif
}

// The chosen kernel must run here, AVX2 wins whenever it is available, and the portable kernel
// must always be available.
TEST_F(PromoBackdropTest, TheFastestKernelIsAnAvailableOne) {
  RotozoomKernel fastest = FastestRotozoomKernel();
  EXPECT_TRUE(RotozoomKernelAvailable(fastest));
  if (RotozoomKernelAvailable(RotozoomKernel::kAvx2)) {
    EXPECT_EQ(fastest, RotozoomKernel::kAvx2);
  }
  EXPECT_TRUE(RotozoomKernelAvailable(RotozoomKernel::kPortable));
}

// Angle 0 at zoom 128 gives duX 1024 and dvY 256 with no cross terms. So 64 columns step u through
// all 65536 values, and 32 rows step v through the 8192 that its five texel bits cover.
TEST_F(PromoBackdropTest, AtAngleZeroZoom128ThePatternRepeatsEvery64PixelsAnd32Rows) {
  FillTexture();
  DrawRotozoom(kOriginU, kOriginV, 0, 128);
  for (int y = 0; y < 184 - 32; ++y)
    for (int x = 0; x < 320 - 64; ++x) {
      ASSERT_EQ(BackdropBuffer[320 * y + x], BackdropBuffer[320 * y + x + 64]);
      ASSERT_EQ(BackdropBuffer[320 * y + x], BackdropBuffer[320 * (y + 32) + x]);
    }
  // Each texel is two pixels wide.
  for (int y = 0; y < 184; ++y)
    for (int x = 1; x < 319; x += 2)
      ASSERT_EQ(BackdropBuffer[320 * y + x], BackdropBuffer[320 * y + x + 1]) << x << "," << y;
}

// Zoom and angle are recorded before each MoveBackdrop and the overlay row after it, so rows[0] is
// already one step on from 25.
TEST_F(PromoBackdropTest, ZoomAndAngleTurnAtTheEndsAndOverlayStaysInRange) {
  Zoom = 127;
  ZoomStep = -1;
  Angle = 0;
  AngleStep = 1;
  OverlayRow = 25;
  OverlayMovingDown = true;
  std::vector<int> zooms, angles, rows;
  for (int frame = 0; frame < 1000; ++frame) {
    zooms.push_back(Zoom);
    angles.push_back(Angle);
    MoveBackdrop();
    rows.push_back(OverlayRow);
  }
  // From the start: 127 down to 2 while the angle rises to 125.
  for (int f = 0; f <= 125; ++f) {
    EXPECT_EQ(zooms[f], 127 - f);
    EXPECT_EQ(angles[f], f);
  }
  // Zoom swings between 2 and 150 without lingering at either end, and the angle is pinned to 125
  // and 233 at those ends.
  for (size_t f = 0; f < zooms.size(); ++f) {
    ASSERT_GE(zooms[f], 2);
    ASSERT_LE(zooms[f], 150);
    if (f > 0) {
      ASSERT_NE(zooms[f], zooms[f - 1]) << "an end value drawn twice at " << f;
    }
    if (zooms[f] == 2) {
      EXPECT_EQ(angles[f], 125) << f;
    }
    if (zooms[f] == 150) {
      EXPECT_EQ(angles[f], 233) << f;
    }
    // 148 frames a swing, two swings a period.
    if (f >= 296) {
      ASSERT_EQ(zooms[f], zooms[f - 296]);
    }
    if (f >= 296) {
      ASSERT_EQ(angles[f], angles[f - 296]);
    }
  }
  EXPECT_EQ(zooms[125], 2);
  EXPECT_EQ(zooms[126], 3);
  EXPECT_EQ(zooms[125 + 148], 150);
  EXPECT_EQ(zooms[125 + 149], 149);

  // The row climbs from 26 to 54 by index 28, turns, reaches 0 after 54 more frames and turns
  // again, which makes a period of 108 frames.
  EXPECT_EQ(rows[0], 26);
  EXPECT_EQ(rows[1], 27);
  EXPECT_EQ(rows[28], 54);
  EXPECT_EQ(rows[29], 53);
  EXPECT_EQ(rows[28 + 54], 0);
  EXPECT_EQ(rows[28 + 55], 1);
  for (size_t f = 0; f < rows.size(); ++f) {
    ASSERT_LE(rows[f], 54);
    if (f > 0) {
      ASSERT_NE(rows[f], rows[f - 1]);
    }
    if (f >= 108) {
      ASSERT_EQ(rows[f], rows[f - 108]);
    }
  }
}

// The first overlay cell sits 960 bytes (three rows) plus OverlayRow rows into the buffer. Each
// masked byte goes from 67 to 194, a rise of 127, and the rest stay put. Rows 0, 25 and 54 cover
// both ends of the overlay's travel.
TEST_F(PromoBackdropTest, OverlayLiftsOnlyTheMaskedCellsWithinRows3To182) {
  for (uint16_t row : {uint16_t{0}, uint16_t{25}, uint16_t{54}}) {
    std::memset(BackdropBuffer, 67, kBackdropBytes);
    OverlayRow = row;
    ApplyOverlay();
    int lifted = 0;
    for (int i = 0; i < kBackdropBytes; ++i) {
      int cell = i - 960 - 320 * row;
      bool masked = cell >= 0 && cell < kOverlayCells && OverlayMask[cell] != 0;
      ASSERT_EQ(BackdropBuffer[i], masked ? 194 : 67) << "row " << row << " byte " << i;
      if (masked) {
        ++lifted;
        ASSERT_GE(i / 320, 3);
        ASSERT_LE(i / 320, 182);
      }
    }
    EXPECT_GT(lifted, 0);
  }
  // The darkest texel lifted lands in the blue ramp too, never on 1 to 3 or 255.
  std::memset(BackdropBuffer, 5, kBackdropBytes);
  OverlayRow = 0;
  ApplyOverlay();
  // A lift of 127 takes 5 to 132, so the lifted range 132 to 194 is the texel range 5 to 67 moved
  // up.
  for (int i = 0; i < kBackdropBytes; ++i) ASSERT_TRUE(BackdropBuffer[i] == 5 || BackdropBuffer[i] == 132);
}

// One frame draws at the current zoom and angle, moves the state, overlays at the new row, then
// presents the first 58880 bytes and nothing below them.
TEST_F(PromoBackdropTest, FramePresentsTheTopRowsAndMovesOn) {
  FillTexture();
  Zoom = 127;
  ZoomStep = -1;
  Angle = 0;
  AngleStep = 1;
  OverlayRow = 25;
  OverlayMovingDown = true;
  // Filling the screen with 0x5A shows whether the bytes after the backdrop stay untouched.
  std::memset(ScreenMemory, 0x5A, kScreenBytes);
  BackdropFrame();
  EXPECT_EQ(host.presents, 1);
  EXPECT_EQ(Zoom, 126);
  EXPECT_EQ(Angle, 1);
  EXPECT_EQ(OverlayRow, 26);
  EXPECT_EQ(UOrigin, kOriginU);
  EXPECT_EQ(VOrigin, kOriginV);
  // The picture drawn at the old zoom and angle, the overlay at the new row.
  std::vector<uint8_t> expected(kBackdropBytes);
  // The expected picture is rebuilt by pointing BackdropBuffer at a local vector; TearDown resets
  // the pointer afterwards.
  BackdropBuffer = expected.data();
  DrawRotozoom(kOriginU, kOriginV, 0, 127);
  ApplyOverlay();
  EXPECT_EQ(std::memcmp(ScreenMemory, expected.data(), 58880), 0);
  for (int i = 58880; i < kScreenBytes; ++i) ASSERT_EQ(ScreenMemory[i], 0x5A) << i;
}

}  // namespace
