// The headless host's sound: the music rendered in virtual time into a
// 16-bit stereo WAV file and to a listener (the video capture), the same
// samples for both.
#pragma once

#include <cstdint>
#include <string>

#include "audio/opl_choice.h"

// Receives every block of the capture as it is rendered: `frames` stereo
// frames of signed 16-bit samples, left first.
using AudioListener = void (*)(const int16_t* samples, int frames);

// Installs the capture as the sound card: the music is rendered into the
// WAV file at `wavPath` (unless empty) and to `listener` (unless null). On
// failure returns false with one line in `error`.
bool StartAudioCapture(const std::string& wavPath, std::string& error,
                       OplEmulator emulator = OplEmulator::kNuked,
                       AudioListener listener = nullptr);
// The virtual clock now stands at `ticks`; render up to there. Ends the run
// as an output failure when the WAV file cannot be written.
void AdvanceAudioCapture(uint64_t ticks);
