/*
 * Turns browser key events, named by their DOM key position, into PC set-1 make and break codes
 * for KeyMake and KeyBreak, through C entry points kept for the page's script. WebKeyDown finds
 * the position by a linear search of kDomKeys, asks FindPcKey for the PC key with that scan code
 * and grey flag, and records its code in Held at the same index before sending the make. WebKeyUp
 * and WebReleaseKeys break only codes Held still records, so an up without a matching down does
 * nothing.
 */
#include "machine/web_keys.h"

#include <emscripten.h>

#include <cstdint>
#include <cstring>

#include "machine/machine_state.h"
#include "machine/pc_keys.h"

namespace {

// Each DOM key position (KeyboardEvent.code) and the PC key in its place.
struct DomKey {
  const char* code;
  uint8_t scanCode;
  // Set for keys that send 0xE0 first; it tells apart positions sharing a code, such as Enter and
  // NumpadEnter at 0x1C.
  bool grey;
};

// Held is indexed in this order, so each entry lines up with its slot there.
constexpr DomKey kDomKeys[] = {
    {"Escape", 0x01, false},
    {"Digit1", 0x02, false},
    {"Digit2", 0x03, false},
    {"Digit3", 0x04, false},
    {"Digit4", 0x05, false},
    {"Digit5", 0x06, false},
    {"Digit6", 0x07, false},
    {"Digit7", 0x08, false},
    {"Digit8", 0x09, false},
    {"Digit9", 0x0A, false},
    {"Digit0", 0x0B, false},
    {"Minus", 0x0C, false},
    {"Equal", 0x0D, false},
    {"Backspace", 0x0E, false},
    {"Tab", 0x0F, false},
    {"KeyQ", 0x10, false},
    {"KeyW", 0x11, false},
    {"KeyE", 0x12, false},
    {"KeyR", 0x13, false},
    {"KeyT", 0x14, false},
    {"KeyY", 0x15, false},
    {"KeyU", 0x16, false},
    {"KeyI", 0x17, false},
    {"KeyO", 0x18, false},
    {"KeyP", 0x19, false},
    {"BracketLeft", 0x1A, false},
    {"BracketRight", 0x1B, false},
    {"Enter", 0x1C, false},
    {"ControlLeft", 0x1D, false},
    {"KeyA", 0x1E, false},
    {"KeyS", 0x1F, false},
    {"KeyD", 0x20, false},
    {"KeyF", 0x21, false},
    {"KeyG", 0x22, false},
    {"KeyH", 0x23, false},
    {"KeyJ", 0x24, false},
    {"KeyK", 0x25, false},
    {"KeyL", 0x26, false},
    {"Semicolon", 0x27, false},
    {"Quote", 0x28, false},
    {"Backquote", 0x29, false},
    {"ShiftLeft", 0x2A, false},
    {"Backslash", 0x2B, false},
    {"KeyZ", 0x2C, false},
    {"KeyX", 0x2D, false},
    {"KeyC", 0x2E, false},
    {"KeyV", 0x2F, false},
    {"KeyB", 0x30, false},
    {"KeyN", 0x31, false},
    {"KeyM", 0x32, false},
    {"Comma", 0x33, false},
    {"Period", 0x34, false},
    {"Slash", 0x35, false},
    {"ShiftRight", 0x36, false},
    {"NumpadMultiply", 0x37, false},
    {"AltLeft", 0x38, false},
    {"Space", 0x39, false},
    {"CapsLock", 0x3A, false},
    {"F1", 0x3B, false},
    {"F2", 0x3C, false},
    {"F3", 0x3D, false},
    {"F4", 0x3E, false},
    {"F5", 0x3F, false},
    {"F6", 0x40, false},
    {"F7", 0x41, false},
    {"F8", 0x42, false},
    {"F9", 0x43, false},
    {"F10", 0x44, false},
    {"NumLock", 0x45, false},
    {"ScrollLock", 0x46, false},
    {"Numpad7", 0x47, false},
    {"Numpad8", 0x48, false},
    {"Numpad9", 0x49, false},
    {"NumpadSubtract", 0x4A, false},
    {"Numpad4", 0x4B, false},
    {"Numpad5", 0x4C, false},
    {"Numpad6", 0x4D, false},
    {"NumpadAdd", 0x4E, false},
    {"Numpad1", 0x4F, false},
    {"Numpad2", 0x50, false},
    {"Numpad3", 0x51, false},
    {"Numpad0", 0x52, false},
    {"NumpadDecimal", 0x53, false},
    {"IntlBackslash", 0x56, false},
    // The grey keys send 0xE0 first.
    {"NumpadEnter", 0x1C, true},
    {"ControlRight", 0x1D, true},
    {"NumpadDivide", 0x35, true},
    {"AltRight", 0x38, true},
    {"Home", 0x47, true},
    {"ArrowUp", 0x48, true},
    {"PageUp", 0x49, true},
    {"ArrowLeft", 0x4B, true},
    {"ArrowRight", 0x4D, true},
    {"End", 0x4F, true},
    {"ArrowDown", 0x50, true},
    {"PageDown", 0x51, true},
    {"Insert", 0x52, true},
    {"Delete", 0x53, true},
    {"MetaLeft", 0x5B, true},
    {"MetaRight", 0x5C, true},
    {"ContextMenu", 0x5D, true},
};
constexpr int kKeyCount = sizeof kDomKeys / sizeof kDomKeys[0];

// The set-1 code each DOM key holds down at the port (0: up).
uint8_t Held[kKeyCount];

// Returns the index of the first entry whose code matches exactly, or -1 for a position not in the
// table.
int FindDomKey(const char* code) {
  for (int i = 0; i < kKeyCount; ++i)
    if (std::strcmp(kDomKeys[i].code, code) == 0) return i;
  return -1;
}

}  // namespace

extern "C" {

// Returns 1 when the position maps to a PC key and a make was sent, 0 otherwise; `character`
// counts as printable only in 32..126.
EMSCRIPTEN_KEEPALIVE int WebKeyDown(const char* code, int character) {
  const int index = FindDomKey(code);
  const PcKey* key = index < 0 ? nullptr : FindPcKey(kDomKeys[index].scanCode, kDomKeys[index].grey);
  if (key == nullptr) return 0;
  const PcKey& pc = *key;
  // Stored before the make so the up can break the same code; a repeated down just overwrites it,
  // and the one up breaks it once.
  Held[index] = pc.scanCode;
  const bool printable = character >= 32 && character <= 126;
  PcKeyKind kind = pc.kind;
  // A keypad key that typed a printable character (e.g. Numpad7 giving '7') acts as text;
  // otherwise it is a cursor key with character 0.
  if (kind == PcKeyKind::Keypad) kind = printable ? PcKeyKind::Text : PcKeyKind::Extended;
  switch (kind) {
    case PcKeyKind::Shift:
      KeyMake(pc.scanCode, false, 0);
      break;
    case PcKeyKind::Text:  // with Ctrl or Alt held a key types nothing
      // A non-printable character gives only the make code, with no keystroke and character 0.
      KeyMake(pc.scanCode, printable, printable ? static_cast<uint8_t>(character) : 0);
      break;
    case PcKeyKind::Fixed:
      KeyMake(pc.scanCode, true, pc.character);
      break;
    // Never reached after the remapping above; listed so the switch names every kind.
    case PcKeyKind::Keypad:  // settled above
    case PcKeyKind::Extended:
      KeyMake(pc.scanCode, true, 0);
      break;
  }
  return 1;
}

// Breaks the code recorded at the down, not the table's, and clears it so a second up is ignored.
EMSCRIPTEN_KEEPALIVE void WebKeyUp(const char* code) {
  const int index = FindDomKey(code);
  if (index < 0 || Held[index] == 0) return;
  KeyBreak(Held[index]);
  Held[index] = 0;
}

EMSCRIPTEN_KEEPALIVE void WebReleaseKeys() {
  for (uint8_t& held : Held) {
    if (held != 0) KeyBreak(held);
    held = 0;
  }
}

}  // extern "C"
