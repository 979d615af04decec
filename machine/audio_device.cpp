// The windowed host's sound: an SDL audio device whose callback runs the
// player. The chip renders at the device's rate, so SDL converts nothing.
#include <SDL.h>

#include <cstdio>

#include "machine/audio.h"
#include "machine/audio_output.h"

namespace {

SDL_AudioDeviceID Device = 0;

void FillAudio(void*, Uint8* stream, int bytes) {
  RenderMusic(reinterpret_cast<int16_t*>(stream), bytes / 4);
}

}  // namespace

bool StartAudioDevice(OplEmulator emulator) {
  if (Device != 0) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "No sound: %s. Running silently.\n", SDL_GetError());
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = kMusicRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = FillAudio;
  SDL_AudioSpec have{};
  Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (Device == 0) {
    std::fprintf(stderr, "No sound: %s. Running silently.\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  OpenMusicPlayer(have.freq, emulator);
  SDL_PauseAudioDevice(Device, 0);
  return true;
}

bool AudioDeviceOpen() { return Device != 0; }

void LockAudioDevice() { SDL_LockAudioDevice(Device); }

void UnlockAudioDevice() { SDL_UnlockAudioDevice(Device); }

void CloseAudioDevice() {
  if (Device == 0) return;
  SDL_CloseAudioDevice(Device);  // waits for the callback to finish
  Device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
