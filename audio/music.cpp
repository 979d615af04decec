// The four music operations. They only post to the player, under the
// output's lock; without a sound card they do nothing.
#include "audio/music.h"

#include "audio/audio_output.h"
#include "audio/music_player_probe.h"

namespace {

constexpr uint16_t kAdLibPort = 0x388;

void Post(MusicCommand command, const uint8_t* song, size_t size) {
  AudioOutput* output = InstalledAudioOutput();
  if (output == nullptr) return;
  output->Lock();
  PostMusicCommand(command, song, size);
  output->Unlock();
}

}  // namespace

uint16_t DetectSoundCard() { return InstalledAudioOutput() != nullptr ? kAdLibPort : kNoSoundCard; }

void StartSong(const uint8_t* song, size_t size) { Post(MusicCommand::kStart, song, size); }

void FadeMusic() { Post(MusicCommand::kFade, nullptr, 0); }

void StopMusic() { Post(MusicCommand::kStop, nullptr, 0); }

MusicPlayerActivity ReadMusicActivity() {
  AudioOutput* output = InstalledAudioOutput();
  if (output == nullptr) return ReadMusicPlayerActivity();
  output->Lock();
  MusicPlayerActivity activity = ReadMusicPlayerActivity();
  output->Unlock();
  return activity;
}
