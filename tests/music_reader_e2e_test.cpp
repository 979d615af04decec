// The programs' music end to end: a headless reader run with --audio-out is
// silent through the intro, plays its song from then on, starts fading when
// the end screen comes and is cut when the end screen has faded in; muted
// or not, the run's trace is the same. In both programs the music has
// audibly faded when it is cut.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/audio_output.h"
#include "capture/audio_capture.h"
#include "audio/music.h"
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

  // Against the song unfaded: the first quarter second of the fade has
  // lost at most four steps of 0.75 dB, the last, 19 to 23 ticks in, at
  // least 14 dB.
  size_t quarter = kRate / 4;
  size_t stopFrame = FrameAt(stopAt);
  EXPECT_GT(LevelDb(wav.samples, fadeFrame, fadeFrame + quarter),
            LevelDb(reference, fadeFrame, fadeFrame + quarter) - 3.0);
  EXPECT_LT(LevelDb(wav.samples, stopFrame - quarter, stopFrame),
            LevelDb(reference, stopFrame - quarter, stopFrame) - 14.0);
}

namespace {

struct FadeRun {
  const char* program;
  const char* keys;      // Escape while the theme plays
  uint64_t fadeMs;       // from the fade to the stop
  double minimumDrop;    // dB below the level before the fade
};

const FadeRun kFadeRuns[] = {
    {READER_EXECUTABLE, "904 tap Escape\n", 63 * 20, 12.0},
    {PROMO_EXECUTABLE, "700 tap Escape\n", 2000, 20.0},
};

}  // namespace

// The listener hears the music fade away, not a cut: the last 0.3 s before
// the stop lie well below the second before the fade.
TEST(ProgramMusic, HasFadedWhenItIsCut) {
  for (const FadeRun& run : kFadeRuns) {
    SCOPED_TRACE(run.program);
    std::string dir = MakeTempDir("music-fade");
    WriteFile(dir + "/keys", run.keys);
    RunResult result = RunIn(dir, run.program, {"--headless", "--keys", "keys", "--audio-out", "music.wav"});
    ASSERT_EQ(result.status, 0) << result.err;
    WavFile wav = ReadWav(dir + "/music.wav");
    ASSERT_TRUE(wav.ok);
    // The program ends right after the stop, so does the capture.
    size_t stop = wav.samples.size() / 2;
    size_t fade = stop - static_cast<size_t>(run.fadeMs * kRate / 1000);
    double before = LevelDb(wav.samples, fade - kRate, fade);
    double last = LevelDb(wav.samples, stop - kRate * 3 / 10, stop);
    EXPECT_GT(before, -30.0);
    EXPECT_LT(last, before - run.minimumDrop);
    // Faded, not stopped early.
    EXPECT_GT(last, before - 40.0);
  }
}
