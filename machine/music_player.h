// The player behind the four music operations: AdPlug's HSC player on an
// emulated OPL chip, ticked 18.2 times a second from the sample clock.
//
// Only the renderer touches the player. The program thread sends it
// commands through a small mailbox, which the renderer empties at the start
// of each block; whoever calls both sides keeps them apart (the audio lock
// of the device, or the single thread of the capture).
#pragma once

#include <cstddef>
#include <cstdint>
#include <thread>

enum class MusicCommand : uint8_t { kStart, kFade, kStop };

// Builds the chip and the player for `rate` samples a second. Called once,
// at start-up, before anything renders.
void OpenMusicPlayer(int rate);
void CloseMusicPlayer();
bool MusicPlayerOpen();

// Program side: queues a command for the renderer.
void PostMusicCommand(MusicCommand command, const uint8_t* song, size_t size);

// Renderer side: `frames` stereo frames of signed 16-bit samples, left
// first. Applies the queued commands first.
void RenderMusic(int16_t* out, int frames);

// What the renderer has done, for tests: how many blocks it rendered, how
// many commands it applied, and on which thread it last ran.
struct MusicPlayerActivity {
  uint64_t blocks = 0;
  uint64_t commandsApplied = 0;
  uint64_t ticks = 0;
  std::thread::id thread;
  bool playing = false;
  int fadeLevel = 63;  // 63 is full volume, 0 silence
};
MusicPlayerActivity ReadMusicPlayerActivity();
