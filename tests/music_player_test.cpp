// The music operations on the WAV capture in virtual time: exact frame
// counts, start, fade and stop at sample precision, and nothing without a
// sound card.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "capture/audio_capture.h"
#include "audio/audio_output.h"
#include "audio/music.h"
#include "reader/song.h"
#include "tests/music_wav.h"
#include "tests/run_util.h"

namespace {

constexpr uint64_t kSecond = 70000;  // clock ticks
constexpr int kRate = 49716;

size_t FrameAt(uint64_t ticks) { return static_cast<size_t>(ticks * kRate / kSecond); }

enum class Op { kStart, kFade, kStop };
struct Step {
  uint64_t at;
  Op op;
};

// Captures `length` ticks of virtual time, applying the operations at their
// times, and returns the samples.
std::vector<int16_t> Capture(const std::vector<Step>& steps, uint64_t length) {
  std::string path = MakeTempDir("music") + "/capture.wav";
  std::string error;
  EXPECT_TRUE(StartAudioCapture(path, error)) << error;
  for (const Step& step : steps) {
    AdvanceAudioCapture(step.at);
    if (step.op == Op::kStart) StartSong(ReaderSong, sizeof ReaderSong);
    if (step.op == Op::kFade) FadeMusic();
    if (step.op == Op::kStop) StopMusic();
  }
  AdvanceAudioCapture(length);
  ShutdownAudio();
  WavFile wav = ReadWav(path);
  EXPECT_TRUE(wav.ok);
  return wav.samples;
}

bool AllZero(const std::vector<int16_t>& s, size_t from, size_t to) {
  for (size_t i = 2 * from; i < 2 * to && i < s.size(); ++i)
    if (s[i] != 0) return false;
  return true;
}

bool Same(const std::vector<int16_t>& a, size_t aFrom, const std::vector<int16_t>& b, size_t bFrom,
          size_t frames) {
  for (size_t i = 0; i < 2 * frames; ++i)
    if (a[2 * aFrom + i] != b[2 * bFrom + i]) return false;
  return true;
}

}  // namespace

TEST(MusicCapture, WritesExactlyTheFramesOfTheVirtualClock) {
  EXPECT_EQ(DetectSoundCard(), kNoSoundCard);
  std::string path = MakeTempDir("music") + "/clock.wav";
  std::string error;
  ASSERT_TRUE(StartAudioCapture(path, error)) << error;
  EXPECT_EQ(DetectSoundCard(), 0x388);
  AdvanceAudioCapture(1000);       // one frame of 1/70 s: 710.2 samples
  AdvanceAudioCapture(500);        // the clock never runs back
  AdvanceAudioCapture(3 * kSecond + 17);
  ShutdownAudio();
  EXPECT_EQ(DetectSoundCard(), kNoSoundCard);

  WavFile wav = ReadWav(path);
  ASSERT_TRUE(wav.ok);
  EXPECT_EQ(wav.rate, kRate);
  EXPECT_EQ(wav.channels, 2);
  EXPECT_EQ(wav.bits, 16);
  size_t frames = FrameAt(3 * kSecond + 17);
  EXPECT_EQ(wav.samples.size(), 2 * frames);
  EXPECT_EQ(wav.dataSize, 4 * frames);
  EXPECT_EQ(wav.riffSize, 36 + 4 * frames);
  // Nothing plays before a song is started.
  EXPECT_TRUE(AllZero(wav.samples, 0, frames));
}

// The header's 32-bit sizes: the last frame that fits, and none past it,
// where the sizes would wrap and players would read a shorter file.
TEST(MusicCapture, WavHeaderHoldsItsSizesUpToTheLimit) {
  const auto word = [](const unsigned char* at) {
    return static_cast<uint64_t>(at[0]) | static_cast<uint64_t>(at[1]) << 8 | static_cast<uint64_t>(at[2]) << 16 |
           static_cast<uint64_t>(at[3]) << 24;
  };
  struct Case {
    uint64_t frames;
    bool fits;
  };
  for (const Case& c : {Case{0, true}, Case{710, true}, Case{kWavFramesLimit, true},
                        Case{kWavFramesLimit + 1, false}, Case{uint64_t{1} << 32, false}}) {
    unsigned char header[kWavHeaderBytes] = {};
    ASSERT_EQ(c.fits, MakeWavHeader(c.frames, 49716, header)) << c.frames;
    if (!c.fits) continue;
    EXPECT_EQ(0, std::memcmp(header, "RIFF", 4));
    EXPECT_EQ(36 + 4 * c.frames, word(header + 4)) << c.frames;
    EXPECT_EQ(4 * c.frames, word(header + 40)) << c.frames;
    EXPECT_EQ(49716u * 4, word(header + 28));
  }
  // The limit is the most that fits: one frame more does not.
  EXPECT_LE(36 + 4 * kWavFramesLimit, uint64_t{UINT32_MAX});
  EXPECT_GT(36 + 4 * (kWavFramesLimit + 1), uint64_t{UINT32_MAX});
}

TEST(MusicCapture, ReportsAFileItCannotWrite) {
  std::string error;
  EXPECT_FALSE(StartAudioCapture("/nonexistent-dir/x.wav", error));
  EXPECT_NE(error.find("/nonexistent-dir/x.wav"), std::string::npos);
  EXPECT_EQ(DetectSoundCard(), kNoSoundCard);
  ShutdownAudio();
}

TEST(MusicCapture, SongStartsAtItsTimeTheSameWayEveryRun) {
  uint64_t start = 64 * 1000;  // after 64 frames
  std::vector<int16_t> a = Capture({{start, Op::kStart}}, 4 * kSecond);
  std::vector<int16_t> b = Capture({{start, Op::kStart}}, 4 * kSecond);
  EXPECT_EQ(a, b);
  EXPECT_TRUE(AllZero(a, 0, FrameAt(start)));
  EXPECT_GT(MeanSquare(a, FrameAt(start + kSecond / 2), FrameAt(4 * kSecond)), 300.0 * 300.0);
}

TEST(MusicCapture, StartSongPlaysFromTheFirstOrderEntryAgain) {
  // 182 ticks take exactly ten seconds, so a second start ten seconds after
  // the first meets the ticks at the same phase and must sound the same.
  uint64_t start = 1000;
  std::vector<int16_t> once = Capture({{start, Op::kStart}}, start + 3 * kSecond);
  std::vector<int16_t> twice = Capture(
      {{start, Op::kStart}, {start + 10 * kSecond, Op::kStart}}, start + 13 * kSecond);
  size_t first = FrameAt(start);
  size_t again = FrameAt(start + 10 * kSecond);
  size_t length = FrameAt(3 * kSecond);
  EXPECT_FALSE(Same(once, first, twice, again - length, length));
  EXPECT_TRUE(Same(once, first, twice, again, length));
}

// The player ticks 18.2 times a second; a fade step is one tick.
constexpr double kTicksPerSecond = 18.2;

// The fade lowers the operators' levels, 0.75 dB a step, one step a tick.
// Measured against the same song unfaded in windows of one tick each (the
// ticks fall every 1/18.2 s from the start of the capture), the drop falls
// on a straight line. The slope fitted over ticks 5 to 40 strays from
// 0.75 dB by what the chip itself adds: each operator's attenuation is
// exact in 0.75 dB units, but the snare is an additive voice whose
// modulator feeds back on itself, so lowering that operator changes its
// noise as well as its level, and window edges fall within a frame of the
// ticks. Faded at nine places in the song the slope measured 0.73 to 0.78
// dB a tick: 0.035 dB a tick (under 5 %) allows that, while a fade on the
// mixed amplitude (0.13 to 0.3 dB a tick over these ticks), half a step or
// two steps a tick all fail.
TEST(MusicCapture, FadeFallsThreeQuartersOfADecibelPerTickThenEnds) {
  uint64_t fadeAt = 12 * kSecond + 123;  // inside the theme, all voices playing
  uint64_t end = fadeAt + 5 * kSecond;
  std::vector<int16_t> full = Capture({{0, Op::kStart}}, end);
  std::vector<int16_t> faded = Capture({{0, Op::kStart}, {fadeAt, Op::kFade}}, end);
  ASSERT_EQ(full.size(), faded.size());

  // Untouched until the fade is asked for; lower from the next tick on.
  size_t fadeFrame = FrameAt(fadeAt);
  double tick = kRate / kTicksPerSecond;
  auto TickFrame = [&](double k) { return static_cast<size_t>(k * tick); };
  double firstTick = std::ceil(static_cast<double>(fadeFrame) / tick);
  EXPECT_TRUE(Same(full, 0, faded, 0, TickFrame(firstTick) - 1));
  EXPECT_FALSE(Same(full, 0, faded, 0, TickFrame(firstTick) + 100));

  // Window k holds the k-th step.
  std::vector<double> ticks, drop;
  for (int k = 5; k <= 40; ++k) {
    size_t from = TickFrame(firstTick + k - 1) + 1, to = TickFrame(firstTick + k) - 1;
    ticks.push_back(k);
    drop.push_back(LevelDb(faded, from, to) - LevelDb(full, from, to));
  }
  EXPECT_NEAR(FitSlope(ticks, drop), -0.75, 0.035);
  // At tick 40 the song is 30 dB down, whatever it plays.
  EXPECT_NEAR(drop.back(), -30.0, 1.0);

  // After 63 steps the song ends: silence from the 64th tick on.
  size_t silent = TickFrame(firstTick + 64);
  EXPECT_TRUE(AllZero(faded, silent, FrameAt(end)));
  EXPECT_FALSE(AllZero(faded, silent - TickFrame(4), silent - TickFrame(2)));
  EXPECT_GT(MeanSquare(full, silent, FrameAt(end)), 300.0 * 300.0);
}

TEST(MusicCapture, StartingAgainEndsTheFade) {
  uint64_t start = 1000;
  std::vector<int16_t> once = Capture({{start, Op::kStart}}, start + 3 * kSecond);
  std::vector<int16_t> again = Capture({{start, Op::kStart},
                                        {start + 4 * kSecond, Op::kFade},
                                        {start + 10 * kSecond, Op::kStart}},
                                       start + 13 * kSecond);
  EXPECT_TRUE(Same(once, FrameAt(start), again, FrameAt(start + 10 * kSecond), FrameAt(3 * kSecond)));
}

// The card's output carries no DC: the mean of the song's samples is a
// small fraction of full scale though one voice plays a half-sine.
TEST(MusicCapture, OutputHasNoDcOffset) {
  std::vector<int16_t> song = Capture({{0, Op::kStart}}, 20 * kSecond);
  EXPECT_LT(std::abs(MeanFraction(song)), 0.0005);
  EXPECT_GT(MeanSquare(song, FrameAt(kSecond), FrameAt(20 * kSecond)), 300.0 * 300.0);
}

TEST(MusicCapture, StopSilencesAtOnceAndIgnoresAnIdlePlayer) {
  uint64_t stopAt = 4 * kSecond + 777;
  uint64_t end = 6 * kSecond;
  std::vector<int16_t> full = Capture({{0, Op::kStart}}, end);
  // A fade or a stop with no song playing leaves the next song untouched.
  std::vector<int16_t> stopped =
      Capture({{0, Op::kFade}, {0, Op::kStop}, {0, Op::kStart}, {stopAt, Op::kStop}}, end);
  EXPECT_TRUE(Same(full, 0, stopped, 0, FrameAt(stopAt)));
  EXPECT_TRUE(AllZero(stopped, FrameAt(stopAt), FrameAt(end)));
  EXPECT_GT(MeanSquare(full, FrameAt(stopAt), FrameAt(end)), 300.0 * 300.0);
}

TEST(MusicWithoutSoundCard, AnswersNoneAndQueuesNothing) {
  EXPECT_EQ(DetectSoundCard(), kNoSoundCard);
  StartSong(ReaderSong, sizeof ReaderSong);
  FadeMusic();
  ShutdownAudio();
  EXPECT_EQ(DetectSoundCard(), kNoSoundCard);
  // A song "started" without a card must not start once a card appears.
  std::vector<int16_t> later = Capture({}, kSecond);
  EXPECT_TRUE(AllZero(later, 0, FrameAt(kSecond)));
}
