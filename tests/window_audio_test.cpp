// The window's sound card: SDL's audio device, whose callback alone runs
// the music's player, and a machine without one when there is no device.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <thread>

#include "audio/audio_output.h"
#include "audio/music.h"
#include "audio/music_player_probe.h"
#include "hosts/window/audio_device.h"
#include "reader/song.h"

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

// Waits until the device's callback has reached `done`; the test's own
// time limit catches a callback that never comes.
template <typename Condition>
MusicPlayerActivity WaitFor(Condition done) {
  MusicPlayerActivity activity = ReadMusicActivity();
  while (!done(activity)) {
    std::this_thread::yield();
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
  MusicPlayerActivity fading = WaitFor([](const MusicPlayerActivity& a) { return a.fadeSteps > 0; });
  EXPECT_GT(fading.fadeSteps, 0);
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
