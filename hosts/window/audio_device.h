// The window's sound card: an SDL audio device whose callback runs the
// music's player.
#pragma once

#include "audio/opl_choice.h"

// Opens the device and installs it as the sound card. Returns false, with
// one line on stderr, when there is none: the machine then has no sound
// card.
bool StartAudioDevice(OplEmulator emulator = OplEmulator::kNuked);
