// Node.js has no audio device: the music is heard only through the headless
// host's --audio-out capture.
#include "machine/audio.h"
#include "machine/audio_output.h"

bool StartAudioDevice(OplEmulator) { return false; }

bool AudioDeviceOpen() { return false; }

void LockAudioDevice() {}

void UnlockAudioDevice() {}

void CloseAudioDevice() {}
