// The music operations on both outputs: the WAV capture in virtual time
// (exact frame counts, start, fade and stop at sample precision) and the
// audio device, whose callback alone runs the player.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

#include "machine/audio.h"
#include "machine/audio_output.h"
#include "machine/music.h"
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

// The player's ticks fall every rate / 18.2 frames: the frames at which
// they fall, counted from the start of the output.
std::vector<size_t> TickFrames(size_t until) {
  std::vector<size_t> ticks;
  size_t at = 0;
  int remainder = 0;
  while (at <= until) {
    int total = kRate * 10 + remainder;
    at += static_cast<size_t>(total / 182);
    remainder = total % 182;
    ticks.push_back(at);
  }
  return ticks;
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

TEST(MusicCapture, FadeLosesOne63rdPerTickAndEndsSilent) {
  uint64_t fadeAt = 5 * kSecond + 123;
  uint64_t end = 10 * kSecond;
  std::vector<int16_t> full = Capture({{0, Op::kStart}}, end);
  std::vector<int16_t> faded = Capture({{0, Op::kStart}, {fadeAt, Op::kFade}}, end);
  ASSERT_EQ(full.size(), faded.size());

  std::vector<size_t> ticks = TickFrames(FrameAt(end));
  size_t first = 0;
  while (ticks[first] < FrameAt(fadeAt)) ++first;
  // Untouched until the next tick.
  EXPECT_TRUE(Same(full, 0, faded, 0, ticks[first]));
  // Over the k-th tick after it the level glides from (63 - k) / 63 to
  // (62 - k) / 63 of the unfaded song.
  for (int k = 0; k < 63; ++k) {
    size_t from = ticks[first + static_cast<size_t>(k)];
    size_t to = ticks[first + static_cast<size_t>(k) + 1];
    for (size_t f = from; f < to; ++f) {
      for (size_t c = 0; c < 2; ++c) {
        double reference = std::abs(static_cast<double>(full[2 * f + c]));
        double value = std::abs(static_cast<double>(faded[2 * f + c]));
        ASSERT_LE(value, reference * (63 - k) / 63.0 + 1.0) << "tick " << k << " frame " << f;
        ASSERT_GE(value, reference * (62 - k) / 63.0 - 1.0) << "tick " << k << " frame " << f;
      }
    }
  }
  // Silent after 63 ticks, about 3.5 seconds.
  size_t silent = ticks[first + 63];
  EXPECT_NEAR(static_cast<double>(silent - FrameAt(fadeAt)), 3.46 * kRate, 0.06 * kRate);
  EXPECT_TRUE(AllZero(faded, silent, FrameAt(end)));
  EXPECT_GT(MeanSquare(full, silent, FrameAt(end)), 300.0 * 300.0);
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

TEST(MusicDevice, MissingDeviceMeansNoSoundCardQuietly) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(StartAudioDevice());
  std::string said = testing::internal::GetCapturedStderr();
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_LE(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(DetectSoundCard(), kNoSoundCard);
  StartSong(ReaderSong, sizeof ReaderSong);
  StopMusic();
  ShutdownAudio();
}

namespace {

// Waits up to two seconds for the device's callback to reach `done`.
template <typename Condition>
MusicPlayerActivity WaitFor(Condition done) {
  MusicPlayerActivity activity = ReadMusicActivity();
  for (int i = 0; i < 200 && !done(activity); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    activity = ReadMusicActivity();
  }
  return activity;
}

}  // namespace

TEST(MusicDevice, OnlyTheAudioCallbackRunsThePlayer) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_TRUE(StartAudioDevice());
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_EQ(DetectSoundCard(), 0x388);

  StartSong(ReaderSong, sizeof ReaderSong);
  MusicPlayerActivity started = WaitFor([](const MusicPlayerActivity& a) { return a.playing; });
  EXPECT_TRUE(started.playing);
  EXPECT_EQ(started.commandsApplied, 1u);
  EXPECT_NE(started.thread, std::this_thread::get_id());

  FadeMusic();
  MusicPlayerActivity fading = WaitFor([](const MusicPlayerActivity& a) { return a.fadeLevel < 63; });
  EXPECT_LT(fading.fadeLevel, 63);
  EXPECT_TRUE(fading.playing);

  StopMusic();
  MusicPlayerActivity stopped = WaitFor([](const MusicPlayerActivity& a) { return !a.playing; });
  EXPECT_FALSE(stopped.playing);
  EXPECT_EQ(stopped.commandsApplied, 3u);
  EXPECT_NE(stopped.thread, std::this_thread::get_id());
  // Ticks come from the sample clock: about 18.2 a second of audio.
  EXPECT_GT(stopped.ticks, 0u);

  ShutdownAudio();
  EXPECT_EQ(DetectSoundCard(), kNoSoundCard);
}
