/*
 * Sits between SDL's event queue and the PC keyboard. NextEvent decides which events a batch sees,
 * and KeyDown, KeyUp, TextInput and ReleaseAllKeys route them. Batches are numbered by pump, and
 * PressPcKey records each key's down batch, so NextEvent can hold back a release that comes in the
 * same batch as its press. The swallowed flags mark host keys, whose releases never reach the
 * port.
 */
#include "hosts/window/input.h"

namespace {

// Guards the per-scancode arrays against codes outside SDL's table.
bool Valid(SDL_Scancode code) { return code >= 0 && code < SDL_NUM_SCANCODES; }

}  // namespace

void BeginEventBatch(WindowInput& input, bool releaseDeferred) {
  // While a release waits, pump stays put unless this batch releases it, so the key still counts
  // as down in the current batch and NextEvent hands out nothing.
  if (input.hasDeferred && !releaseDeferred) return;
  ++input.pump;
}

bool NextEvent(WindowInput& input, SDL_Event* event) {
  if (input.hasDeferred) {
    // Still held back unless this batch was started to release it.
    if (input.keys.downInPump[input.deferred.key.keysym.scancode] == input.pump) return false;
    *event = input.deferred;
    input.hasDeferred = false;
    return true;
  }
  if (!SDL_PollEvent(event)) return false;
  // While the page is held no key reaches the port, so there is nothing to hold back.
  if (event->type == SDL_KEYUP && !input.holding) {
    const SDL_Scancode code = event->key.keysym.scancode;
    if (Valid(code) && input.keys.held[code] != 0 && input.keys.downInPump[code] == input.pump) {
      input.deferred = *event;
      input.hasDeferred = true;
      return false;
    }
  }
  return true;
}

HostKey KeyDown(WindowInput& input, const SDL_KeyboardEvent& key) {
  const SDL_Scancode code = key.keysym.scancode;
  if (!Valid(code)) return HostKey::None;
  const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
  if (((code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) && alt) ||
      code == SDL_SCANCODE_F11) {
    input.swallowed[code] = true;
    return key.repeat ? HostKey::None : HostKey::ToggleFullscreen;
  }
  if (code == SDL_SCANCODE_F12) {
    input.swallowed[code] = true;
    return key.repeat ? HostKey::None : HostKey::Screenshot;
  }
  const bool interrupt = code == SDL_SCANCODE_C && (key.keysym.mod & KMOD_CTRL) != 0;
  if (input.holding) {
    if (interrupt) return HostKey::Interrupt;
    // Auto-repeats, modifiers and lock keys do not end the hold; any other key does.
    return !key.repeat && !IsShiftKey(code) ? HostKey::EndHold : HostKey::None;
  }
  if (interrupt) return HostKey::Interrupt;
  PressPcKey(input.keys, key.keysym, input.pump);
  return HostKey::None;
}

void KeyUp(WindowInput& input, const SDL_KeyboardEvent& key) {
  const SDL_Scancode code = key.keysym.scancode;
  if (!Valid(code)) return;
  // A host key's release is consumed here, so the PC never sees a break for a make it never got.
  if (input.swallowed[code]) {
    input.swallowed[code] = false;
    return;
  }
  ReleasePcKey(input.keys, code);
}

void TextInput(WindowInput& input, const char* text) {
  if (!input.holding) TypeText(input.keys, text);
}

void ReleaseAllKeys(WindowInput& input) {
  ReleaseAllPcKeys(input.keys);
  input.hasDeferred = false;
}
