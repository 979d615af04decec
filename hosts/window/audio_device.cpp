// The windowed host's sound: an SDL audio device whose callback runs the
// player. The chip renders at the device's rate, so SDL converts nothing.
#include "hosts/window/audio_device.h"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "audio/audio_output.h"
#include "machine/posix_io.h"

namespace {

SDL_AudioDeviceID Device = 0;

// Audio libraries (ALSA above all) print their own errors on stderr while
// SDL probes for a device; the program says what matters in one line. The
// descriptor is pointed at /dev/null for the probe and restored after it.
class QuietStderr {
 public:
  QuietStderr() {
    (void)std::fflush(stderr);  // the terminal's text: a failure has nowhere to go
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    (void)std::fflush(stderr);  // the terminal's text: a failure has nowhere to go
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

void SayNoSound() {
  std::string reason = SDL_GetError();
  for (char& c : reason)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  std::fprintf(stderr, "No sound: %s. Running silently.\n", reason.c_str());
}

void FillAudio(void*, Uint8* stream, int bytes) {
  RenderMusic(reinterpret_cast<int16_t*>(stream), bytes / 4);
}

void CloseAudioDevice() {
  if (Device == 0) return;
  QuietStderr quiet;
  SDL_CloseAudioDevice(Device);  // waits for the callback to finish
  Device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The callback runs the player on SDL's audio thread: the program thread
// posts to it under the device's lock.
class DeviceOutput final : public AudioOutput {
 public:
  void Lock() override { SDL_LockAudioDevice(Device); }
  void Unlock() override { SDL_UnlockAudioDevice(Device); }
  void Close() override { CloseAudioDevice(); }
};
DeviceOutput Output;

}  // namespace

bool StartAudioDevice(OplEmulator emulator) {
  if (Device != 0) return true;
  bool started;
  {
    QuietStderr quiet;
    started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  }
  if (!started) {
    SayNoSound();
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = kMusicRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 2048;  // 41 ms: half the wake-ups of 1024, still prompt for a fade
  want.callback = FillAudio;
  SDL_AudioSpec have{};
  {
    QuietStderr quiet;
    Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  }
  if (Device == 0) {
    SayNoSound();
    QuietStderr quiet;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  OpenMusicPlayer(have.freq, emulator);
  InstallAudioOutput(&Output);
  SDL_PauseAudioDevice(Device, 0);
  return true;
}
