// The two songs as built: the modules left in the build tree load in
// AdPlug with the stated sizes, patterns and order entries, match the bytes
// embedded in the programs, use every voice, and never clip.
#include <adplug/hsc.h>
#include <adplug/nemuopl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "promo/song.h"
#include "reader/song.h"

namespace {

struct Song {
  const char* file;
  const uint8_t* embedded;
  size_t size;
  unsigned patterns;
  unsigned orders;
  int ticksPerRow;
};

const Song kSongs[] = {
    {"reader.hsc", ReaderSong, sizeof ReaderSong, 9, 21, 3},
    {"promo.hsc", PromoSong, sizeof PromoSong, 5, 11, 2},
};

std::string ModulePath(const Song& song) { return std::string(SONGS_DIR) + "/" + song.file; }

std::vector<uint8_t> ReadModule(const Song& song) {
  std::ifstream in(ModulePath(song), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

constexpr size_t kOrderStart = 1536;
constexpr size_t kPatternStart = 1587;
constexpr size_t kPatternBytes = 1152;

}  // namespace

TEST(Songs, LoadInAdPlugWithTheirStatedShape) {
  for (const Song& song : kSongs) {
    SCOPED_TRACE(song.file);
    std::vector<uint8_t> module = ReadModule(song);
    ASSERT_EQ(module.size(), song.size);
    EXPECT_EQ(module, std::vector<uint8_t>(song.embedded, song.embedded + song.size));

    CNemuopl chip(49716);
    ChscPlayer player(&chip);
    ASSERT_TRUE(player.load(ModulePath(song), CProvider_Filesystem()));
    EXPECT_EQ(player.getpatterns(), song.patterns);
    EXPECT_EQ(player.getorders(), song.orders);
    EXPECT_EQ(module[kOrderStart + song.orders], 0xFF);
    // One pass: every order entry plays 64 rows at the song's speed.
    double expectedMs = song.orders * 64.0 * song.ticksPerRow * 1000.0 / 18.2;
    EXPECT_NEAR(static_cast<double>(player.songlength()), expectedMs, 100.0);
  }
}

TEST(Songs, EveryVoicePlaysThroughTheSong) {
  for (const Song& song : kSongs) {
    SCOPED_TRACE(song.file);
    const uint8_t* bytes = song.embedded;
    int entriesWithNotes[9] = {};
    for (unsigned entry = 0; entry < song.orders; ++entry) {
      const uint8_t* pattern = bytes + kPatternStart + bytes[kOrderStart + entry] * kPatternBytes;
      int voices = 0;
      for (int ch = 0; ch < 9; ++ch) {
        bool plays = false;
        for (int row = 0; row < 64; ++row) {
          uint8_t note = pattern[(row * 9 + ch) * 2];
          uint8_t effect = pattern[(row * 9 + ch) * 2 + 1];
          if (note >= 1 && note <= 96) plays = true;
          // An instrument change must name an instrument that exists.
          if (note & 0x80) {
            EXPECT_NE(bytes[effect * 12 + 4], 0) << "instrument " << int{effect};
          }
        }
        entriesWithNotes[ch] += plays ? 1 : 0;
        voices += plays ? 1 : 0;
      }
      // No stretch of the song thins out to a few voices.
      EXPECT_GE(voices, 6) << "order entry " << entry;
    }
    // The bass never rests for a whole pattern, and no voice stays unused.
    EXPECT_EQ(entriesWithNotes[0], static_cast<int>(song.orders));
    for (int ch = 1; ch < 9; ++ch) EXPECT_GT(entriesWithNotes[ch], 0) << "channel " << ch;
  }
}

TEST(Songs, OnePassNeverClips) {
  for (const Song& song : kSongs) {
    SCOPED_TRACE(song.file);
    CNemuopl chip(49716);
    ChscPlayer player(&chip);
    ASSERT_TRUE(player.load(ModulePath(song), CProvider_Filesystem()));
    std::vector<short> buffer(2 * 2800);
    int peak = 0;
    double sum = 0;
    long frames = 0;
    int remainder = 0;
    // update() turns false when the order list has been played through.
    while (player.update()) {
      int total = 497160 + remainder;
      int n = total / 182;
      remainder = total % 182;
      chip.update(buffer.data(), n);
      for (int i = 0; i < 2 * n; ++i) {
        peak = std::max(peak, std::abs(int{buffer[static_cast<size_t>(i)]}));
        sum += static_cast<double>(buffer[static_cast<size_t>(i)]) * buffer[static_cast<size_t>(i)];
      }
      frames += n;
    }
    // Below -1 dBFS at its loudest, and far from silent on average.
    EXPECT_LT(peak, 29205);
    EXPECT_GT(sum / (2.0 * static_cast<double>(frames)), 1000.0 * 1000.0);
  }
}
