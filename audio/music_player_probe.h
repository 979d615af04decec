// What the renderer has done, for the tests of the audio device: how many
// blocks it rendered, how many commands it applied, on which thread it last
// ran. The programs never read it.
#pragma once

#include <cstdint>
#include <thread>

struct MusicPlayerActivity {
  uint64_t blocks = 0;
  uint64_t commandsApplied = 0;
  uint64_t ticks = 0;
  std::thread::id thread;
  bool playing = false;
  int fadeSteps = 0;  // 0 the song's own level, 63 the chip's lowest
};

// The renderer's own record; call it where the renderer cannot run.
MusicPlayerActivity ReadMusicPlayerActivity();
// The same, read under the audio device's lock when the device plays.
MusicPlayerActivity ReadMusicActivity();
