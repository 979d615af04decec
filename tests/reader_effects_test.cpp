// The fire and the palette effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

#include "machine/services.h"
#include "reader/effects.h"
#include "reader/run_reader.h"
#include "tests/reader_fixture.h"

namespace {
struct EffectsTest : ::testing::Test {
  std::unique_ptr<ReaderFixture> f = std::make_unique<ReaderFixture>();
};

// The pass of one FireStep as the rule states it, cell by cell, for comparison.
void ReferencePass(uint8_t* cell, int start) {
  auto at = [&](int p) { return p < kFireBytes ? cell[p] : 0; };
  for (int n = 0, p = start; n < 25600 && p >= 0; ++n, --p) {
    if (p > 28799) continue;
    int v = (at(p + 319) + at(p + 320) + at(p + 321) + cell[p]) / 4;
    if (v != 0) --v;
    cell[p] = static_cast<uint8_t>(v);
  }
}
}  // namespace

TEST_F(EffectsTest, SeededCellsHoldOnlyZero225Or194) {
  std::set<int> seen;
  for (int round = 0; round < 50; ++round) {
    FireStep(true, 28486);
    // the seed row beyond column 6 is never averaged and keeps its seeds
    for (int p = 28487; p <= 28798; ++p) seen.insert(f->fire[p]);
  }
  for (int v : seen) EXPECT_TRUE(v == 0 || v == 225 || v == 194) << v;
  EXPECT_TRUE(seen.count(225) && seen.count(194));
  for (uint8_t v : f->fire) ASSERT_LE(v, 225);
  EXPECT_EQ(f->fire[28799], 0);  // the last cell of the seed row is never seeded
}

// Seeding alone (a pass from offset 0 touches only cell 0): over many rounds
// it reaches exactly the last cell of row 88 and the first 319 of row 89,
// each a quarter of the time, with 0, 225 and 194 equally often.
TEST_F(EffectsTest, SeedingHitsAQuarterOfItsCellsWithThreeValues) {
  constexpr int kRounds = 400;
  static int hits[kFireBytes];
  int values[256] = {};
  for (int round = 0; round < kRounds; ++round) {
    std::memset(f->fire, 7, kFireBytes);
    FireStep(true, 0);
    for (int p = 1; p < kFireBytes; ++p) {
      if (f->fire[p] == 7) continue;
      ++hits[p];
      ++values[f->fire[p]];
    }
  }
  int total = 0;
  for (int p = 1; p < kFireBytes; ++p) {
    const bool seeded = p >= 28479 && p <= 28798;
    if (seeded) {
      ASSERT_GT(hits[p], 0) << "offset " << p << " never seeded";
    } else {
      ASSERT_EQ(hits[p], 0) << "offset " << p << " seeded";
    }
    total += hits[p];
  }
  const double trials = 320.0 * kRounds;
  EXPECT_NEAR(total / trials, 0.25, 0.01);
  EXPECT_EQ(values[0] + values[225] + values[194], total);
  for (int v : {0, 225, 194}) EXPECT_NEAR(values[v] / trials, 0.25 / 3, 0.01) << v;
}

TEST_F(EffectsTest, PassMatchesTheCellByCellRuleForEveryStart) {
  for (int start : {28486, 28800, 13706, 500, 28799, 28478, 0}) {
    uint32_t state = 99;
    for (auto& v : f->fire) v = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24);
    static uint8_t expected[kFireBytes];
    std::memcpy(expected, f->fire, kFireBytes);
    ReferencePass(expected, start);
    FireStep(false, static_cast<uint16_t>(start));
    EXPECT_EQ(std::memcmp(expected, f->fire, kFireBytes), 0) << "start " << start;
  }
}

TEST_F(EffectsTest, PassCoversTheStatedOffsets) {
  const struct {
    int start, low, high;
  } cases[] = {{28800, 3201, 28799}, {13706, 0, 13706}, {28486, 2887, 28486}};
  for (const auto& c : cases) {
    std::memset(f->fire, 9, kFireBytes);
    FireStep(false, static_cast<uint16_t>(c.start));
    for (int p = 0; p < kFireBytes; ++p) {
      bool covered = p >= c.low && p <= c.high;
      if (covered != (f->fire[p] != 9))
        FAIL() << "start " << c.start << " offset " << p << " holds " << int(f->fire[p]);
    }
  }
}

TEST_F(EffectsTest, AverageOfZeroStaysZeroAndOneBecomesZero) {
  f->fire[5000] = 3;  // (0 + 0 + 0 + 3) / 4 = 0
  f->fire[6000] = 4;            // average 1 -> 0
  f->fire[6000 + 320] = 0;
  FireStep(false, 6000);
  EXPECT_EQ(f->fire[5000], 0);
  EXPECT_EQ(f->fire[6000], 0);
}

TEST_F(EffectsTest, SetupPaletteLaysOutRampsAndTextColours) {
  SetupPalette();
  uint8_t p[768];
  ReadPalette(p);
  auto rgb = [&](int e) { return std::array<int, 3>{p[e * 3], p[e * 3 + 1], p[e * 3 + 2]}; };
  EXPECT_EQ(rgb(0), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(rgb(1), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(rgb(64), (std::array<int, 3>{63, 0, 0}));
  EXPECT_EQ(rgb(65), (std::array<int, 3>{63, 0, 0}));
  EXPECT_EQ(rgb(128), (std::array<int, 3>{63, 63, 0}));
  EXPECT_EQ(rgb(192), (std::array<int, 3>{63, 63, 63}));
  EXPECT_EQ(rgb(239), (std::array<int, 3>{63, 63, 63}));
  EXPECT_EQ(rgb(240), (std::array<int, 3>{63, 63, 63}));
  EXPECT_EQ(rgb(241), (std::array<int, 3>{0, 0, 42}));
  EXPECT_EQ(rgb(246), (std::array<int, 3>{42, 21, 0}));
  EXPECT_EQ(rgb(254), (std::array<int, 3>{63, 63, 0}));
  EXPECT_EQ(rgb(255), (std::array<int, 3>{63, 63, 63}));
}

TEST_F(EffectsTest, ScalePaletteTruncatesTheProduct) {
  SavedPalette[30] = 63;
  SavedPalette[31] = 42;
  SavedPalette[32] = 21;
  ScalePalette(63);
  EXPECT_EQ(Machine.palette[30], 62);
  EXPECT_EQ(Machine.palette[31], 41);
  EXPECT_EQ(Machine.palette[32], 20);
  ScalePalette(0);
  for (uint8_t c : Machine.palette) ASSERT_EQ(c, 0);
  ScalePalette(32);
  EXPECT_EQ(Machine.palette[30], 31);
}

// The fire pass drags the lettering up to row 0 and its last row keeps
// row 42 alight; nothing reaches below it, and nothing is a text colour.
TEST_F(EffectsTest, PreparedLogoFillsRows0To42Only) {
  std::memset(f->logo, 0xAA, sizeof f->logo);
  std::memset(f->fire, 0xAA, sizeof f->fire);
  PrepareLogo();
  for (int row = 0; row < 50; ++row) {
    int set = 0;
    int highest = 0;
    for (int x = 0; x < 320; ++x) {
      const int value = f->logo[row * 320 + x];
      set += value != 0;
      highest = std::max(highest, value);
    }
    if (row <= 42) {
      EXPECT_GT(set, 0) << "row " << row << " is blank";
    } else {
      EXPECT_EQ(set, 0) << "row " << row;
    }
    EXPECT_LT(highest, 240) << "row " << row;
  }
  for (int at = 50 * 320; at < kLogoBytes; ++at) ASSERT_EQ(f->logo[at], 0) << at;
  for (int at = 0; at < kFireBytes; ++at) ASSERT_EQ(f->fire[at], 0) << at;
}
