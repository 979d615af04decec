// The PC keyboard behind SDL's keys: the set-1 make code of each key
// position, and the keystrokes that its presses and typed text become.
#pragma once

#include <SDL.h>

#include <cstdint>

// What the keys have left at the port between events.
struct PcKeyboard {
  // The set-1 code each SDL key holds down at the port (0: up).
  uint8_t held[SDL_NUM_SCANCODES] = {};
  // The event batch in which each key last went down.
  unsigned downInPump[SDL_NUM_SCANCODES] = {};
  // The key whose keystroke waits for SDL's text input.
  uint8_t textScanCode = 0;
};

// A modifier or lock key: it makes no keystroke.
bool IsShiftKey(SDL_Scancode code);

// A key went down in event batch `pump`; keys the PC lacks do nothing.
void PressPcKey(PcKeyboard& keys, const SDL_Keysym& keysym, unsigned pump);
void ReleasePcKey(PcKeyboard& keys, SDL_Scancode code);
// Focus went elsewhere: no key stays held at the port.
void ReleaseAllPcKeys(PcKeyboard& keys);

// Printable characters become keystrokes, paired with the scan code of
// the key that typed them.
void TypeText(PcKeyboard& keys, const char* text);
