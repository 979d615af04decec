// The headless host's video: every moment of the run in virtual time,
// encoded as it happens into an .mkv (FFV1 + FLAC), .webm (VP9 lossless +
// Opus) or .mp4 (H.264 + AAC) file, with the music's samples as the WAV
// capture renders them.
#pragma once

#include <cstdint>
#include <string>

struct VideoSettings {
  std::string path;
  int width = 320;
  int height = 200;
  int fps = 70;
  bool squareAspect = false;
  bool withAudio = true;
  const char* programName = "";
};

// Opens the file and the encoders. On failure returns false with one line
// in `error`, and nothing is left open.
bool StartVideoCapture(const VideoSettings& settings, std::string& error);
bool VideoCaptureOpen();

// The run could not start after the video was opened: the encoders close
// and the file they began is removed.
void CancelVideoCapture();

// The virtual clock (70000 ticks a second) is about to move to `ticks`:
// every video frame whose moment lies before it shows what the machine
// shows now. A write error ends the run as an output failure.
void AdvanceVideoCapture(uint64_t ticks);

// The music's samples, in order (an AudioListener).
void CaptureVideoAudio(const int16_t* samples, int frames);

// The run has ended at `ticks`: the last frames, the encoders' tails and the
// file's index, then one line on stderr saying what was written. Returns
// false after a write error, reported as an output failure.
bool FinishVideoCapture(uint64_t ticks);
