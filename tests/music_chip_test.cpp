// The chip side of the music: the fade layer between the player and the
// emulated chip, the output's DC blocker, and the three OPL emulators the
// command line offers.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "audio/audio_output.h"
#include "capture/audio_capture.h"
#include "audio/dc_blocker.h"
#include "audio/music.h"
#include "audio/opl_fade.h"
#include "reader/song.h"
#include "tests/music_wav.h"
#include "tests/run_util.h"

namespace {

// Keeps the last value written to each register, as the chip would.
class RegisterChip : public Copl {
 public:
  void write(int reg, int val) override { regs[reg] = val; }
  void init() override { regs.clear(); }
  std::map<int, int> regs;
};

struct FadeCase {
  const char* name;
  std::vector<std::pair<int, int>> song;  // writes the song makes, in order
  int steps;
  std::vector<std::pair<int, int>> chip;  // level registers the chip must hold
};

// Channel 0: modulator slot 0x00, carrier 0x03; channel 7: 0x11 and 0x14;
// channel 8: 0x12 and 0x15; channel 6: 0x10 and 0x13.
const FadeCase kFadeCases[] = {
    {"FM voice: only the carrier is heard, so only it falls",
     {{0xC0, 0x0A}, {0x40, 0x1E}, {0x43, 0x06}}, 10, {{0x40, 0x1E}, {0x43, 0x10}}},
    {"additive voice: both operators fall",
     {{0xC0, 0x01}, {0x40, 0x04}, {0x43, 0x06}}, 10, {{0x40, 0x0E}, {0x43, 0x10}}},
    {"the key-scale bits stay, the level clamps at 63",
     {{0xC0, 0x00}, {0x43, 0xC0 | 0x30}}, 20, {{0x43, 0xC0 | 0x3F}}},
    {"no fade: the song's values pass unchanged",
     {{0xC1, 0x01}, {0x41, 0x85}, {0x44, 0x07}}, 0, {{0x41, 0x85}, {0x44, 0x07}}},
    {"a voice turned additive during the fade: its modulator falls too",
     {{0xC0, 0x00}, {0x40, 0x04}, {0x43, 0x06}, {0xC0, 0x01}}, 3, {{0x40, 0x07}, {0x43, 0x09}}},
    {"a voice turned FM again: its modulator gets the song's level back",
     {{0xC0, 0x01}, {0x40, 0x04}, {0xC0, 0x00}}, 3, {{0x40, 0x04}}},
    {"rhythm mode: hi-hat, snare, tom and cymbal are heard on their own",
     {{0xBD, 0x20}, {0xC7, 0x00}, {0xC8, 0x00}, {0x51, 0x02}, {0x54, 0x03}, {0x52, 0x04},
      {0x55, 0x05}, {0x50, 0x0D}, {0x53, 0x00}},
     2, {{0x51, 0x04}, {0x54, 0x05}, {0x52, 0x06}, {0x55, 0x07}, {0x50, 0x0D}, {0x53, 0x02}}},
    {"rhythm mode left: channel 7's modulator is a plain FM modulator again",
     {{0xC7, 0x00}, {0x51, 0x02}, {0xBD, 0x20}, {0xBD, 0x00}}, 2, {{0x51, 0x02}}},
};

}  // namespace

TEST(MusicFadeLayer, LowersEveryHeardOperatorByTheFadeSteps) {
  for (const FadeCase& c : kFadeCases) {
    SCOPED_TRACE(c.name);
    RegisterChip chip;
    FadingOpl fade;
    fade.Attach(&chip);
    // Half the song's writes before the fade starts, half during it: both
    // must end the same.
    size_t half = c.song.size() / 2;
    for (size_t i = 0; i < half; ++i) fade.write(c.song[i].first, c.song[i].second);
    fade.SetFadeSteps(c.steps);
    for (size_t i = half; i < c.song.size(); ++i) fade.write(c.song[i].first, c.song[i].second);
    for (const auto& [reg, value] : c.chip) EXPECT_EQ(chip.regs[reg], value) << std::hex << reg;
    // Back to no fade: the chip holds the song's own values again.
    fade.SetFadeSteps(0);
    for (const auto& [reg, value] : c.song) {
      if (reg >= 0x40 && reg < 0x56) {
        EXPECT_EQ(chip.regs[reg], value) << std::hex << reg;
      }
    }
  }
}

TEST(MusicFadeLayer, PassesEveryOtherRegisterAndStartsClean) {
  RegisterChip chip;
  FadingOpl fade;
  fade.Attach(&chip);
  fade.SetFadeSteps(5);
  fade.write(0xA0, 0x57);
  fade.write(0xB0, 0x31);
  fade.write(0x01, 0x20);
  EXPECT_EQ(chip.regs[0xA0], 0x57);
  EXPECT_EQ(chip.regs[0xB0], 0x31);
  EXPECT_EQ(chip.regs[0x01], 0x20);
  // init clears the chip and the layer's copy of the song's levels.
  fade.init();
  EXPECT_TRUE(chip.regs.empty());
  fade.SetFadeSteps(6);
  EXPECT_EQ(chip.regs[0x43], 6);
  EXPECT_EQ(chip.regs[0x40], 0);
}

TEST(MusicDcBlocker, RemovesAnOffsetAndKeepsTheBass) {
  constexpr int kRate = 49716;
  DcBlocker blocker;
  ResetDcBlocker(blocker, kRate);
  // A 50 Hz tone, below the bass drum's pitch, riding on an offset of 1200.
  std::vector<int16_t> s(2 * kRate);
  for (int i = 0; i < kRate; ++i) {
    double tone = 8000 * std::sin(2 * 3.141592653589793 * 50 * i / kRate);
    s[2 * i] = s[2 * i + 1] = static_cast<int16_t>(std::lround(1200 + tone));
  }
  std::vector<int16_t> in = s;
  RunDcBlocker(blocker, s.data(), kRate);
  // After half a second the offset is gone (the mean over the last half,
  // 25 whole periods of the tone) and the tone keeps its level (within
  // 0.05 dB).
  size_t half = kRate / 2;
  double mean = 0;
  for (size_t i = 2 * half; i < s.size(); ++i) mean += s[i];
  mean /= static_cast<double>(s.size() - 2 * half);
  EXPECT_LT(std::abs(mean), 2.0);
  double toneIn = 8000.0 * 8000.0 / 2;
  EXPECT_NEAR(10 * std::log10(MeanSquare(s, half, kRate) / toneIn), 0.0, 0.05);
  // A full-scale step clips instead of wrapping.
  ResetDcBlocker(blocker, kRate);
  int16_t step[4] = {-32768, -32768, 32767, 32767};
  RunDcBlocker(blocker, step, 2);
  EXPECT_EQ(step[2], 32767);
}

namespace {

// Twelve seconds of the reader's song from the start on the given chip.
std::vector<int16_t> RenderOn(OplEmulator emulator, const std::string& name) {
  std::string path = MakeTempDir("opl") + "/" + name + ".wav";
  std::string error;
  EXPECT_TRUE(StartAudioCapture(path, error, emulator)) << error;
  StartSong(ReaderSong, sizeof ReaderSong);
  AdvanceAudioCapture(12 * 70000);
  ShutdownAudio();
  return ReadWav(path).samples;
}

}  // namespace

// Every emulator plays the same song: the same level second by second
// (within 2 dB: the cores differ in output scale and rounding) and the same
// balance of bass, middle and treble, each octave's share of the energy
// near Nuked's. Woody's core follows the chip closely (measured within one
// point); MAME's models the envelopes and the feedback more coarsely and
// moves up to 13 points between neighbouring octaves: 15 points still
// catch a voice lost or played an octave off.
TEST(MusicEmulators, EveryChoiceRendersTheSameSong) {
  constexpr size_t kRate = 49716;
  std::vector<int16_t> nuked = RenderOn(OplEmulator::kNuked, "nuked");
  const struct {
    OplEmulator emulator;
    const char* name;
    double bandTolerance;
  } kOthers[] = {{OplEmulator::kWoody, "woody", 0.03}, {OplEmulator::kMame, "mame", 0.15}};
  for (const auto& other : kOthers) {
    SCOPED_TRACE(other.name);
    std::vector<int16_t> samples = RenderOn(other.emulator, other.name);
    ASSERT_EQ(samples.size(), nuked.size());
    for (size_t second = 1; second < 12; ++second) {
      double a = LevelDb(nuked, second * kRate, (second + 1) * kRate);
      double b = LevelDb(samples, second * kRate, (second + 1) * kRate);
      EXPECT_NEAR(b, a, 2.0) << "second " << second;
    }
    auto bandsA = OctaveShares(nuked, kRate, kRate, 12 * kRate);
    auto bandsB = OctaveShares(samples, kRate, kRate, 12 * kRate);
    for (int k = 0; k < kOctaveBands; ++k)
      EXPECT_NEAR(bandsB[k], bandsA[k], other.bandTolerance) << "band " << k;
  }
}
