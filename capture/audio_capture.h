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

// A WAV file's sizes are 32-bit fields: after its 44-byte header at most
// this many stereo frames fit, about 6 hours of the music. A capture that
// reaches it ends the run as an output failure, the file whole up to there.
inline constexpr uint64_t kWavFramesLimit = (UINT32_MAX - 36) / 4;
inline constexpr int kWavHeaderBytes = 44;
// The header of a 16-bit stereo WAV of `frames` frames at `rate`; false
// past kWavFramesLimit, where its sizes would wrap.
bool MakeWavHeader(uint64_t frames, uint32_t rate, unsigned char header[kWavHeaderBytes]);

// Opens the WAV file at `path` ahead of StartAudioCapture, what it holds
// untouched, so that the run's other outputs can still be refused. On
// failure returns false with one line in `error`.
bool OpenAudioCaptureFile(const std::string& path, std::string& error);
// The run does not start: the file opened ahead is closed as it was, and
// removed if OpenAudioCaptureFile created it.
void DropAudioCaptureFile();
// Installs the capture as the sound card: the music is rendered into the
// WAV file at `wavPath` (unless empty; opened and emptied now, unless
// opened ahead) and to `listener` (unless null). On failure returns false
// with one line in `error`.
bool StartAudioCapture(const std::string& wavPath, std::string& error,
                       OplEmulator emulator = OplEmulator::kNuked,
                       AudioListener listener = nullptr);
// The virtual clock now stands at `ticks`; render up to there. Ends the run
// as an output failure when the WAV file cannot be written.
void AdvanceAudioCapture(uint64_t ticks);
