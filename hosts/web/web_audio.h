// The page's sound card: Web Audio pulls the music's blocks at the rate of
// the page's audio context.
#pragma once

#include "audio/opl_choice.h"

// Installs the page's audio as the sound card. Returns false, with one line
// on stderr, when the browser gives no sound.
bool StartAudioDevice(OplEmulator emulator = OplEmulator::kNuked);
