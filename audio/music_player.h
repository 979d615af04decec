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

#include "audio/opl_choice.h"

enum class MusicCommand : uint8_t { kStart, kFade, kStop };

// Builds the chip and the player for `rate` samples a second. Called once,
// at start-up, before anything renders.
void OpenMusicPlayer(int rate, OplEmulator emulator);
void CloseMusicPlayer();

// Program side: queues a command for the renderer.
void PostMusicCommand(MusicCommand command, const uint8_t* song, size_t size);

// Renderer side: `frames` stereo frames of signed 16-bit samples, left
// first, as the card's output gives them (the DC blocked). Applies the
// queued commands first.
void RenderMusic(int16_t* out, int frames);
