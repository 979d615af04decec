// Where the music's samples go: the sound card of a host (a device that
// pulls blocks on a thread of its own) or the capture that renders them in
// virtual time on the program's thread. The output renders through
// RenderMusic (music_player.h); without one installed the machine has no
// sound card.
#pragma once

#include "audio/music_player.h"

// The renderer's rate: the OPL chip's own, so the capture needs no
// resampling.
inline constexpr int kMusicRate = 49716;

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Keeps a renderer on another thread out while the program thread posts
  // to the player; an output that renders on the program's thread needs
  // no lock.
  virtual void Lock() {}
  virtual void Unlock() {}
  // Stops rendering and lets go of what the output holds.
  virtual void Close() = 0;
};

// Makes `output` the sound card. It renders from now on, with the player
// already opened for its rate (OpenMusicPlayer).
void InstallAudioOutput(AudioOutput* output);
// The sound card, or nullptr when there is none.
AudioOutput* InstalledAudioOutput();
// Closes the installed output and the player. Safe to call when nothing
// was installed.
void ShutdownAudio();
