/*
 * Keeps the installed sound card as one plain pointer, and shuts the card and the music player
 * down together.
 */
#include "audio/audio_output.h"

namespace {

AudioOutput* Output = nullptr;

}  // namespace

void InstallAudioOutput(AudioOutput* output) { Output = output; }

AudioOutput* InstalledAudioOutput() { return Output; }

void ShutdownAudio() {
  if (AudioOutput* output = Output) {
    // Cleared before Close, so from then on lookups find no card and posted music commands are
    // dropped.
    Output = nullptr;
    output->Close();
  }
  CloseMusicPlayer();
}
