// The four music operations. They only post to the player, under the
// output's lock; without a sound card they do nothing.
#include "audio/music.h"

#include "audio/audio_output.h"
#include "audio/music_player_probe.h"

namespace {

constexpr uint16_t kAdLibPort = 0x388;

AudioOutput* Output = nullptr;

void Post(MusicCommand command, const uint8_t* song, size_t size) {
  if (Output == nullptr) return;
  Output->Lock();
  PostMusicCommand(command, song, size);
  Output->Unlock();
}

}  // namespace

void InstallAudioOutput(AudioOutput* output) { Output = output; }

bool AudioOutputInstalled() { return Output != nullptr; }

uint16_t DetectSoundCard() { return Output != nullptr ? kAdLibPort : kNoSoundCard; }

void StartSong(const uint8_t* song, size_t size) { Post(MusicCommand::kStart, song, size); }

void FadeMusic() { Post(MusicCommand::kFade, nullptr, 0); }

void StopMusic() { Post(MusicCommand::kStop, nullptr, 0); }

MusicPlayerActivity ReadMusicActivity() {
  if (Output == nullptr) return ReadMusicPlayerActivity();
  Output->Lock();
  MusicPlayerActivity activity = ReadMusicPlayerActivity();
  Output->Unlock();
  return activity;
}

void ShutdownAudio() {
  if (AudioOutput* output = Output) {
    Output = nullptr;
    output->Close();
  }
  CloseMusicPlayer();
}
