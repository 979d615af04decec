// The four music operations. They only post to the player, under the audio
// lock when a device plays it; without a sound card they do nothing.
#include "machine/music.h"

#include "machine/audio.h"
#include "machine/audio_output.h"
#include "machine/music_player_probe.h"

namespace {

constexpr uint16_t kAdLibPort = 0x388;

bool SoundCardPresent() { return AudioDeviceOpen() || AudioCaptureOpen(); }

void Post(MusicCommand command, const uint8_t* song, size_t size) {
  if (AudioDeviceOpen()) {
    LockAudioDevice();
    PostMusicCommand(command, song, size);
    UnlockAudioDevice();
  } else if (AudioCaptureOpen()) {
    // The capture renders on this same thread, between the program's steps.
    PostMusicCommand(command, song, size);
  }
}

}  // namespace

uint16_t DetectSoundCard() { return SoundCardPresent() ? kAdLibPort : kNoSoundCard; }

void StartSong(const uint8_t* song, size_t size) { Post(MusicCommand::kStart, song, size); }

void FadeMusic() { Post(MusicCommand::kFade, nullptr, 0); }

void StopMusic() { Post(MusicCommand::kStop, nullptr, 0); }

MusicPlayerActivity ReadMusicActivity() {
  if (!AudioDeviceOpen()) return ReadMusicPlayerActivity();
  LockAudioDevice();
  MusicPlayerActivity activity = ReadMusicPlayerActivity();
  UnlockAudioDevice();
  return activity;
}

void ShutdownAudio() {
  CloseAudioDevice();
  FinishAudioCapture();
  CloseMusicPlayer();
}
