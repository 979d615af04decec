// The music player as the programs call it: four operations, sent from the
// program thread to the player, which runs beside it.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint16_t kNoSoundCard = 255;

// The port of the sound card, or 255 when there is none (muted, no audio
// device, or the headless host without --audio-out).
uint16_t DetectSoundCard();
// Stops what plays, silences the card and plays `song` (an HSC module)
// from its first order entry, looping, until stopped.
void StartSong(const uint8_t* song, size_t size);
// From the next tick on every voice falls by one 63rd per tick.
void FadeMusic();
// Silences the card at once; nothing when no song plays.
void StopMusic();
