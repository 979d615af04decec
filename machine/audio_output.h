// Where the music goes: the audio device of the windowed host, or the WAV
// capture of the headless one. Internal to the machine's music.
#pragma once

#include "machine/music_player.h"

// The renderer's rate: the OPL chip's own, so the capture needs no
// resampling.
inline constexpr int kMusicRate = 49716;

bool AudioDeviceOpen();
// Keeps the device's callback out while the program thread posts to the
// player.
void LockAudioDevice();
void UnlockAudioDevice();
void CloseAudioDevice();

bool AudioCaptureOpen();
void FinishAudioCapture();
