// The reader's music end to end: a headless run with --audio-out is silent
// through the intro, plays its song from then on, starts fading when the
// end screen comes and is cut when the end screen has faded in. Muted or
// not, the run's trace is the same.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "machine/audio.h"
#include "machine/music.h"
#include "reader/song.h"
#include "tests/music_wav.h"
#include "tests/run_util.h"

namespace {

constexpr uint64_t kTicksPerFrame = 1000;
constexpr uint64_t kTicksPerMillisecond = 70;
constexpr int kRate = 49716;
constexpr uint64_t kIntroFrames = 64;
constexpr uint64_t kEndScreenFade = 63 * 20 * kTicksPerMillisecond;

size_t FrameAt(uint64_t ticks) { return static_cast<size_t>(ticks * kRate / 70000); }

RunResult RunReader(const std::string& dir, std::vector<std::string> extra) {
  std::vector<std::string> args = {"--headless", "--keys", "keys"};
  args.insert(args.end(), extra.begin(), extra.end());
  return RunIn(dir, READER_EXECUTABLE, args);
}

// The song as the player renders it when started after the intro and
// never faded: what the reader's capture must match until the fade.
std::vector<int16_t> UnfadedSong(const std::string& dir, uint64_t until) {
  std::string error;
  EXPECT_TRUE(StartAudioCapture(dir + "/reference.wav", error)) << error;
  AdvanceAudioCapture(kIntroFrames * kTicksPerFrame);
  StartSong(ReaderSong, sizeof ReaderSong);
  AdvanceAudioCapture(until);
  ShutdownAudio();
  return ReadWav(dir + "/reference.wav").samples;
}

}  // namespace

TEST(ReaderMusic, SilentIntroSongFadeAndStopAtTheirTimes) {
  std::string dir = MakeTempDir("reader-music");
  WriteFile(dir + "/keys", "300 tap Escape\n");
  RunResult sound = RunReader(dir, {"--audio-out", "music.wav", "--trace", "sound.trace"});
  ASSERT_EQ(sound.status, 0) << sound.err;
  RunResult again = RunReader(dir, {"--audio-out", "again.wav", "--trace", "again.trace"});
  ASSERT_EQ(again.status, 0) << again.err;
  RunResult muted = RunReader(dir, {"--mute", "--trace", "muted.trace"});
  ASSERT_EQ(muted.status, 0) << muted.err;
  RunResult plain = RunReader(dir, {"--trace", "plain.trace"});
  ASSERT_EQ(plain.status, 0) << plain.err;

  // Sound changes nothing the program does, and says nothing.
  std::string trace = ReadFile(dir + "/sound.trace");
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace, ReadFile(dir + "/muted.trace"));
  EXPECT_EQ(trace, ReadFile(dir + "/plain.trace"));
  EXPECT_EQ(sound.err, "");
  EXPECT_EQ(muted.err, "");
  // The capture is the same on every run.
  EXPECT_EQ(ReadFile(dir + "/music.wav"), ReadFile(dir + "/again.wav"));

  WavFile wav = ReadWav(dir + "/music.wav");
  ASSERT_TRUE(wav.ok);
  ASSERT_EQ(wav.rate, kRate);
  // The fade starts right after the last graphics frame (the text mode
  // shows no frames) and the stop follows the end screen's 63 steps of
  // 20 ms; the capture ends there with the program.
  uint64_t fadeAt = ReadTrace(dir + "/sound.trace").size() * kTicksPerFrame;
  uint64_t stopAt = fadeAt + kEndScreenFade;
  ASSERT_EQ(wav.samples.size(), 2 * FrameAt(stopAt));

  size_t songStart = FrameAt(kIntroFrames * kTicksPerFrame);
  for (size_t i = 0; i < 2 * songStart; ++i) ASSERT_EQ(wav.samples[i], 0) << "intro sample " << i;
  std::vector<int16_t> reference = UnfadedSong(dir, stopAt);
  ASSERT_EQ(reference.size(), wav.samples.size());
  size_t fadeFrame = FrameAt(fadeAt);
  for (size_t i = 0; i < 2 * fadeFrame; ++i) ASSERT_EQ(wav.samples[i], reference[i]) << "sample " << i;
  // Half a second after the start the song is well audible.
  EXPECT_GT(MeanSquare(wav.samples, songStart + kRate / 2, fadeFrame), 300.0 * 300.0);

  // The level then falls by a 63rd per tick: the last quarter second before
  // the stop, about 21 to 23 ticks in, stands near 41/63 of the song.
  size_t quarter = kRate / 4;
  size_t stopFrame = FrameAt(stopAt);
  double early = std::sqrt(MeanSquare(wav.samples, fadeFrame, fadeFrame + quarter) /
                           MeanSquare(reference, fadeFrame, fadeFrame + quarter));
  double late = std::sqrt(MeanSquare(wav.samples, stopFrame - quarter, stopFrame) /
                          MeanSquare(reference, stopFrame - quarter, stopFrame));
  EXPECT_GT(early, 0.92);
  EXPECT_NEAR(late, 41.0 / 63.0, 0.05);
}
