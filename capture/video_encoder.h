// The video encoder: FFmpeg's libraries behind a small C interface, built
// as a module of its own that the programs load only for --video-out, so
// that no other run loads FFmpeg and the hundred-odd libraries behind it.
#pragma once

#include <cstdint>

extern "C" {

enum VideoEncoderContainer { kVideoEncoderMp4 = 1, kVideoEncoderMkv = 2, kVideoEncoderWebm = 3 };

struct VideoEncoderSettings {
  const char* path;
  int container;        // VideoEncoderContainer
  int width;
  int height;
  int fps;
  int sampleAspect[2];  // the shape of one stored pixel
  int withAudio;
  int audioRate;        // of the samples handed to writeAudio (16-bit stereo)
};

// Each call that can fail returns 1, or 0 with one line in `error`. Frames
// and samples are encoded on a thread of the module's own, a few frames
// behind: a write error there is told by the next call, or by finish.
struct VideoEncoder {
  // Opens the encoders, then the file and the container's header.
  int (*open)(const VideoEncoderSettings* settings, char* error, int errorSize);
  // The next frame's 0RGB pixels to draw into, rows `*pitchPixels` apart;
  // whatever is not drawn keeps the last frame's pixels (black at first).
  uint32_t* (*picture)(int* pitchPixels);
  // Encodes the next frame: the picture, or with `repeat` the same as the
  // frame before (no need to draw it again).
  int (*writeFrame)(int repeat, char* error, int errorSize);
  int (*writeAudio)(const int16_t* samples, int frames, char* error, int errorSize);
  // The encoders' tails, the container's index, the file closed.
  int (*finish)(char* error, int errorSize);
  // Closes the file as far as it was written and frees everything.
  void (*abandon)();
  // The system's error number behind the last failure (a full disk), or 0
  // when the failure was not the system's.
  int (*lastErrno)();
};

// The module's one exported symbol.
const VideoEncoder* ValdorielVideoEncoder();
typedef const VideoEncoder* (*VideoEncoderEntry)();
}

inline constexpr const char* kVideoEncoderModule = "libvaldoriel_video.so";
inline constexpr const char* kVideoEncoderEntry = "ValdorielVideoEncoder";
