// The two songs as built: the modules left in the build tree load in
// AdPlug with the stated sizes, patterns and order entries, match the bytes
// embedded in the programs, use every voice, and never clip; rendered by
// the programs' music, the second pass sounds as the first, no song stops
// mid-loop, none hisses at the top, the sections differ in level as the
// song intends, and Debian's adplay plays the same.
#include <adplug/hsc.h>
#include <adplug/nemuopl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <string>
#include <vector>

#include "audio/audio_output.h"
#include "capture/audio_capture.h"
#include "audio/dc_blocker.h"
#include "audio/music.h"
#include "promo/song.h"
#include "reader/song.h"
#include "tests/music_wav.h"
#include "tests/run_util.h"

namespace {

struct Song {
  const char* file;
  const uint8_t* embedded;
  size_t size;
  unsigned patterns;
  unsigned orders;
  int ticksPerRow;
  // Order entries of a breakdown and of full sections, and of a build
  // whose bars grow; the breakdown is measured over its first `quietRows`.
  std::vector<int> breakdowns;
  int quietRows;
  std::vector<int> fullSections;
  std::vector<int> builds;
  // The one pause the song takes, just before it starts again, in seconds
  // (0: none); nowhere else may it fall silent.
  double pauseBeforeLoop;
};

const Song kSongs[] = {
    {"reader.hsc", ReaderSong, sizeof ReaderSong, 9, 21, 3, {6, 13}, 64, {1, 2, 3, 4, 8, 9}, {7, 14}, 0.75},
    {"promo.hsc", PromoSong, sizeof PromoSong, 5, 11, 2, {3, 7}, 48, {1, 2, 4, 5, 6}, {}, 0},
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

namespace {

constexpr int kRate = 49716;
constexpr double kTicksPerSecond = 18.2;
constexpr uint64_t kClockPerSecond = 70000;

// The song as the programs render it, started at the capture's start,
// for `seconds` of virtual time.
std::vector<int16_t> Render(const Song& song, double seconds) {
  std::string path = MakeTempDir("songs") + "/song.wav";
  std::string error;
  EXPECT_TRUE(StartAudioCapture(path, error)) << error;
  StartSong(song.embedded, song.size);
  AdvanceAudioCapture(static_cast<uint64_t>(seconds * kClockPerSecond));
  ShutdownAudio();
  return ReadWav(path).samples;
}

// The frame where row `row` of order entry `entry` starts: the first row
// plays on the first tick after the start.
size_t RowFrame(const Song& song, double entry, double row = 0) {
  double tick = 1 + (entry * 64 + row) * song.ticksPerRow;
  return static_cast<size_t>(tick * kRate / kTicksPerSecond);
}

double PassSeconds(const Song& song) { return song.orders * 64.0 * song.ticksPerRow / kTicksPerSecond; }

}  // namespace

// Nothing rings over from the end into the intro: the first 8 seconds
// after the loop sound as the first 8 seconds did, 100 ms at a time.
TEST(Songs, SecondPassSoundsAsTheFirst) {
  for (const Song& song : kSongs) {
    SCOPED_TRACE(song.file);
    std::vector<int16_t> two = Render(song, PassSeconds(song) + 9);
    size_t first = RowFrame(song, 0), second = RowFrame(song, song.orders);
    size_t window = kRate / 10;
    for (size_t w = 0; w < 80; ++w) {
      double a = LevelDb(two, first + w * window, first + (w + 1) * window);
      double b = LevelDb(two, second + w * window, second + (w + 1) * window);
      EXPECT_NEAR(b, a, 1.0) << "window " << w << " (100 ms each)";
    }
    // The card's output carries no DC over two passes.
    EXPECT_LT(std::abs(MeanFraction(two)), 0.0005);
  }
}

namespace {

// A stretch below -60 dBFS, measured 10 ms at a time, in frames.
struct Silence {
  size_t from, to;
};

std::vector<Silence> SilencesLongerThan(const std::vector<int16_t>& samples, size_t from, size_t to,
                                        double seconds) {
  const size_t window = kRate / 100;
  std::vector<Silence> found;
  size_t quietFrom = 0;
  bool quiet = false;
  size_t at = from;
  for (; at + window <= to; at += window) {
    bool silent = LevelDb(samples, at, at + window) < -60.0;
    if (silent && !quiet) quietFrom = at;
    bool ends = quiet && !silent;
    if (ends && static_cast<double>(at - quietFrom) > seconds * kRate) found.push_back({quietFrom, at});
    quiet = silent;
  }
  if (quiet && static_cast<double>(at - quietFrom) > seconds * kRate) found.push_back({quietFrom, at});
  return found;
}

}  // namespace

// A song never stops in the middle: over a whole pass and on across the
// loop, it falls silent for no more than 0.3 s at a time, but for the one
// pause a song may take just before it starts again.
TEST(Songs, NeverFallSilentMidLoop) {
  for (const Song& song : kSongs) {
    SCOPED_TRACE(song.file);
    std::vector<int16_t> audio = Render(song, PassSeconds(song) + 3);
    size_t start = RowFrame(song, 0), seam = RowFrame(song, song.orders);
    ASSERT_GE(audio.size(), 2 * (seam + 2 * kRate));
    for (const Silence& silence : SilencesLongerThan(audio, start, seam + 2 * kRate, 0.3)) {
      double at = static_cast<double>(silence.from - start) / kRate;
      double seconds = static_cast<double>(silence.to - silence.from) / kRate;
      // The pause before the loop ends as the next pass's first notes sound.
      bool beforeLoop = silence.from < seam && silence.to <= seam + kRate / 10;
      if (beforeLoop && seconds <= song.pauseBeforeLoop) continue;
      ADD_FAILURE() << std::fixed << std::setprecision(2) << "silent for " << seconds << " s from " << at
                    << " s into the pass of " << PassSeconds(song) << " s";
    }
  }
}

// No voice hisses over the mix: the band from 15 to 18 kHz, where a voice
// at full feedback whines (near a third of the chip's rate), stays at
// least 12 dB under the whole mix over a pass.
TEST(Songs, TopBandStaysWellUnderTheMix) {
  for (const Song& song : kSongs) {
    SCOPED_TRACE(song.file);
    std::vector<int16_t> pass = Render(song, PassSeconds(song));
    size_t start = RowFrame(song, 0), end = RowFrame(song, song.orders) - kRate / 10;
    ASSERT_GE(pass.size(), 2 * end);
    double share = BandShare(pass, kRate, start, end, 15000, 18000);
    // Something plays up there: the hats reach it.
    ASSERT_GT(share, 0.0);
    EXPECT_LT(10.0 * std::log10(share), -12.0);
  }
}

// The breakdown is at least 6 dB below the full sections, and a build's
// last bar at least 6 dB above its first.
TEST(Songs, SectionsDifferInLevelAsTheSongIntends) {
  for (const Song& song : kSongs) {
    SCOPED_TRACE(song.file);
    std::vector<int16_t> pass = Render(song, PassSeconds(song));
    double full = 0;
    for (int entry : song.fullSections)
      full += LevelDb(pass, RowFrame(song, entry), RowFrame(song, entry + 1));
    full /= static_cast<double>(song.fullSections.size());
    for (int entry : song.breakdowns) {
      double quiet = LevelDb(pass, RowFrame(song, entry), RowFrame(song, entry, song.quietRows));
      EXPECT_LT(quiet, full - 6.0) << "breakdown at order entry " << entry;
    }
    for (int entry : song.builds) {
      double firstBar = LevelDb(pass, RowFrame(song, entry), RowFrame(song, entry, 16));
      double lastBar = LevelDb(pass, RowFrame(song, entry, 48), RowFrame(song, entry + 1));
      EXPECT_GT(lastBar, firstBar + 6.0) << "build at order entry " << entry;
    }
  }
}

// Debian's player plays the modules as the programs do: the same level
// second by second (within 1 dB; its output passed through the same DC
// blocker as ours) and the same balance of octaves (each within 2 points).
TEST(Songs, PlayTheSameInAdplay) {
#ifndef ADPLAY_EXECUTABLE
  GTEST_SKIP() << "adplay is not installed";
#else
  for (const Song& song : kSongs) {
    SCOPED_TRACE(song.file);
    std::string dir = MakeTempDir("adplay");
    RunResult run = RunIn(dir, ADPLAY_EXECUTABLE,
                          {"-O", "disk", "-d", "adplay.wav", "--stereo", "--16bit", "-e", "nuked", "-f",
                           std::to_string(kRate), "-o", ModulePath(song)});
    ASSERT_EQ(run.status, 0) << run.err;
    WavFile theirs = ReadWav(dir + "/adplay.wav");
    ASSERT_TRUE(theirs.ok);
    ASSERT_EQ(theirs.rate, kRate);
    ASSERT_EQ(theirs.channels, 2);
    DcBlocker blocker;
    ResetDcBlocker(blocker, kRate);
    RunDcBlocker(blocker, theirs.samples.data(), static_cast<int>(theirs.samples.size() / 2));
    std::vector<int16_t> ours = Render(song, PassSeconds(song) + 1);
    // adplay plays the first row at once, we on the first tick.
    size_t lead = RowFrame(song, 0);
    std::vector<int16_t> aligned(ours.begin() + static_cast<long>(2 * lead), ours.end());
    size_t seconds = static_cast<size_t>(PassSeconds(song)) - 1;
    ASSERT_GE(theirs.samples.size(), 2 * seconds * kRate);
    for (size_t s = 0; s < seconds; ++s) {
      size_t from = s * kRate, to = (s + 1) * kRate;
      EXPECT_NEAR(LevelDb(aligned, from, to), LevelDb(theirs.samples, from, to), 1.0) << "second " << s;
    }
    auto a = OctaveShares(aligned, kRate, 0, seconds * kRate);
    auto b = OctaveShares(theirs.samples, kRate, 0, seconds * kRate);
    for (int k = 0; k < kOctaveBands; ++k) EXPECT_NEAR(a[k], b[k], 0.02) << "band " << k;
  }
#endif
}
