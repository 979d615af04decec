// The window's input: SDL's events taken in batches, keys turned into the
// PC's (keys.h), the host's own keys kept from the program, and a
// quick tap held down until the program can have seen it.
#pragma once

#include <SDL.h>

#include "hosts/window/keys.h"

// What a key asks of the host besides the PC keyboard.
enum class HostKey {
  None,              // an ordinary key (or its auto-repeat)
  ToggleFullscreen,  // Alt+Enter, F11
  Screenshot,        // F12
  Interrupt,         // Ctrl+C
  EndHold,           // any key but a modifier while the final page is held
};

struct WindowInput {
  PcKeyboard keys;
  bool swallowed[SDL_NUM_SCANCODES] = {};  // host keys down: their release is ours too
  unsigned pump = 0;                       // the current event batch
  SDL_Event deferred{};
  bool hasDeferred = false;
  bool holding = false;  // the final page is held: keys end it, none reaches the port
};

// Starts a batch of events: with `releaseDeferred` a release held back
// from the last batch comes first.
void BeginEventBatch(WindowInput& input, bool releaseDeferred);
// The next event of the batch, false when there is none. A key that went
// down in this batch and comes up in it again is held back: the batch ends
// there and the release comes first in the next batch that releases it, so
// that a polling loop sees the key down.
bool NextEvent(WindowInput& input, SDL_Event* event);

// A key went down (auto-repeats included): host keys are swallowed, every
// other key goes to the PC keyboard unless the final page is held.
HostKey KeyDown(WindowInput& input, const SDL_KeyboardEvent& key);
void KeyUp(WindowInput& input, const SDL_KeyboardEvent& key);
void TextInput(WindowInput& input, const char* text);
// Focus went elsewhere: no key stays held at the port.
void ReleaseAllKeys(WindowInput& input);
