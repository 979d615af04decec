// The host side of the music: where the player's samples go.
#pragma once

#include <cstdint>
#include <string>

#include "machine/opl_choice.h"

// Windowed host: opens the audio device (unless --mute). Returns false when
// there is none; the machine then has no sound card.
bool StartAudioDevice(OplEmulator emulator = OplEmulator::kNuked);
// Receives every block of the capture as it is rendered: `frames` stereo
// frames of signed 16-bit samples, left first.
using AudioListener = void (*)(const int16_t* samples, int frames);

// Headless host with --audio-out or --video-out: the sound card counts as
// present and the music is rendered in virtual time, into a 16-bit WAV file
// at `wavPath` (unless empty) and to `listener` (unless null), the same
// samples for both. On failure returns false with one line in `error`.
bool StartAudioCapture(const std::string& wavPath, std::string& error,
                       OplEmulator emulator = OplEmulator::kNuked,
                       AudioListener listener = nullptr);
// Headless host: the virtual clock now stands at `ticks` (1/70000 s units,
// so one frame is 1000 ticks and one millisecond 70); render up to there.
void AdvanceAudioCapture(uint64_t ticks);
// Closes the device or finishes the WAV file. Safe to call when nothing
// was started.
void ShutdownAudio();
