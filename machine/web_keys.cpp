#include "machine/web_keys.h"

#include <emscripten.h>

#include <cstdint>
#include <cstring>

#include "machine/machine_state.h"

namespace {

enum class KeyKind : uint8_t {
  Shift,     // modifiers and lock keys: no keystroke
  Text,      // the keystroke is the character the key types
  Keypad,    // text with Num Lock on (the browser then types a digit), else a cursor key
  Fixed,     // a keystroke with a fixed character code
  Extended,  // a keystroke with character code 0
};

struct PcKey {
  const char* code;
  uint8_t scanCode;
  KeyKind kind;
  uint8_t character;
};

constexpr PcKey kPcKeys[] = {
    {"Escape", 0x01, KeyKind::Fixed, 27},
    {"Digit1", 0x02, KeyKind::Text, 0},
    {"Digit2", 0x03, KeyKind::Text, 0},
    {"Digit3", 0x04, KeyKind::Text, 0},
    {"Digit4", 0x05, KeyKind::Text, 0},
    {"Digit5", 0x06, KeyKind::Text, 0},
    {"Digit6", 0x07, KeyKind::Text, 0},
    {"Digit7", 0x08, KeyKind::Text, 0},
    {"Digit8", 0x09, KeyKind::Text, 0},
    {"Digit9", 0x0A, KeyKind::Text, 0},
    {"Digit0", 0x0B, KeyKind::Text, 0},
    {"Minus", 0x0C, KeyKind::Text, 0},
    {"Equal", 0x0D, KeyKind::Text, 0},
    {"Backspace", 0x0E, KeyKind::Fixed, 8},
    {"Tab", 0x0F, KeyKind::Fixed, 9},
    {"KeyQ", 0x10, KeyKind::Text, 0},
    {"KeyW", 0x11, KeyKind::Text, 0},
    {"KeyE", 0x12, KeyKind::Text, 0},
    {"KeyR", 0x13, KeyKind::Text, 0},
    {"KeyT", 0x14, KeyKind::Text, 0},
    {"KeyY", 0x15, KeyKind::Text, 0},
    {"KeyU", 0x16, KeyKind::Text, 0},
    {"KeyI", 0x17, KeyKind::Text, 0},
    {"KeyO", 0x18, KeyKind::Text, 0},
    {"KeyP", 0x19, KeyKind::Text, 0},
    {"BracketLeft", 0x1A, KeyKind::Text, 0},
    {"BracketRight", 0x1B, KeyKind::Text, 0},
    {"Enter", 0x1C, KeyKind::Fixed, 13},
    {"ControlLeft", 0x1D, KeyKind::Shift, 0},
    {"KeyA", 0x1E, KeyKind::Text, 0},
    {"KeyS", 0x1F, KeyKind::Text, 0},
    {"KeyD", 0x20, KeyKind::Text, 0},
    {"KeyF", 0x21, KeyKind::Text, 0},
    {"KeyG", 0x22, KeyKind::Text, 0},
    {"KeyH", 0x23, KeyKind::Text, 0},
    {"KeyJ", 0x24, KeyKind::Text, 0},
    {"KeyK", 0x25, KeyKind::Text, 0},
    {"KeyL", 0x26, KeyKind::Text, 0},
    {"Semicolon", 0x27, KeyKind::Text, 0},
    {"Quote", 0x28, KeyKind::Text, 0},
    {"Backquote", 0x29, KeyKind::Text, 0},
    {"ShiftLeft", 0x2A, KeyKind::Shift, 0},
    {"Backslash", 0x2B, KeyKind::Text, 0},
    {"KeyZ", 0x2C, KeyKind::Text, 0},
    {"KeyX", 0x2D, KeyKind::Text, 0},
    {"KeyC", 0x2E, KeyKind::Text, 0},
    {"KeyV", 0x2F, KeyKind::Text, 0},
    {"KeyB", 0x30, KeyKind::Text, 0},
    {"KeyN", 0x31, KeyKind::Text, 0},
    {"KeyM", 0x32, KeyKind::Text, 0},
    {"Comma", 0x33, KeyKind::Text, 0},
    {"Period", 0x34, KeyKind::Text, 0},
    {"Slash", 0x35, KeyKind::Text, 0},
    {"ShiftRight", 0x36, KeyKind::Shift, 0},
    {"NumpadMultiply", 0x37, KeyKind::Text, 0},
    {"AltLeft", 0x38, KeyKind::Shift, 0},
    {"Space", 0x39, KeyKind::Text, 0},
    {"CapsLock", 0x3A, KeyKind::Shift, 0},
    {"F1", 0x3B, KeyKind::Extended, 0},
    {"F2", 0x3C, KeyKind::Extended, 0},
    {"F3", 0x3D, KeyKind::Extended, 0},
    {"F4", 0x3E, KeyKind::Extended, 0},
    {"F5", 0x3F, KeyKind::Extended, 0},
    {"F6", 0x40, KeyKind::Extended, 0},
    {"F7", 0x41, KeyKind::Extended, 0},
    {"F8", 0x42, KeyKind::Extended, 0},
    {"F9", 0x43, KeyKind::Extended, 0},
    {"F10", 0x44, KeyKind::Extended, 0},
    {"NumLock", 0x45, KeyKind::Shift, 0},
    {"ScrollLock", 0x46, KeyKind::Shift, 0},
    {"Numpad7", 0x47, KeyKind::Keypad, 0},
    {"Numpad8", 0x48, KeyKind::Keypad, 0},
    {"Numpad9", 0x49, KeyKind::Keypad, 0},
    {"NumpadSubtract", 0x4A, KeyKind::Text, 0},
    {"Numpad4", 0x4B, KeyKind::Keypad, 0},
    {"Numpad5", 0x4C, KeyKind::Keypad, 0},
    {"Numpad6", 0x4D, KeyKind::Keypad, 0},
    {"NumpadAdd", 0x4E, KeyKind::Text, 0},
    {"Numpad1", 0x4F, KeyKind::Keypad, 0},
    {"Numpad2", 0x50, KeyKind::Keypad, 0},
    {"Numpad3", 0x51, KeyKind::Keypad, 0},
    {"Numpad0", 0x52, KeyKind::Keypad, 0},
    {"NumpadDecimal", 0x53, KeyKind::Keypad, 0},
    {"IntlBackslash", 0x56, KeyKind::Text, 0},
    // The grey keys send 0xE0 first; the byte left at the port is the same
    // as that of the keypad key in their place.
    {"NumpadEnter", 0x1C, KeyKind::Fixed, 13},
    {"ControlRight", 0x1D, KeyKind::Shift, 0},
    {"NumpadDivide", 0x35, KeyKind::Text, 0},
    {"AltRight", 0x38, KeyKind::Shift, 0},
    {"Home", 0x47, KeyKind::Extended, 0},
    {"ArrowUp", 0x48, KeyKind::Extended, 0},
    {"PageUp", 0x49, KeyKind::Extended, 0},
    {"ArrowLeft", 0x4B, KeyKind::Extended, 0},
    {"ArrowRight", 0x4D, KeyKind::Extended, 0},
    {"End", 0x4F, KeyKind::Extended, 0},
    {"ArrowDown", 0x50, KeyKind::Extended, 0},
    {"PageDown", 0x51, KeyKind::Extended, 0},
    {"Insert", 0x52, KeyKind::Extended, 0},
    {"Delete", 0x53, KeyKind::Extended, 0},
    {"MetaLeft", 0x5B, KeyKind::Shift, 0},
    {"MetaRight", 0x5C, KeyKind::Shift, 0},
    {"ContextMenu", 0x5D, KeyKind::Shift, 0},
};
constexpr int kKeyCount = sizeof kPcKeys / sizeof kPcKeys[0];

// The set-1 code each DOM key holds down at the port (0: up).
uint8_t Held[kKeyCount];

int FindPcKey(const char* code) {
  for (int i = 0; i < kKeyCount; ++i)
    if (std::strcmp(kPcKeys[i].code, code) == 0) return i;
  return -1;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int WebKeyDown(const char* code, int character) {
  const int index = FindPcKey(code);
  if (index < 0) return 0;
  const PcKey& pc = kPcKeys[index];
  Held[index] = pc.scanCode;
  const bool printable = character >= 32 && character <= 126;
  KeyKind kind = pc.kind;
  if (kind == KeyKind::Keypad) kind = printable ? KeyKind::Text : KeyKind::Extended;
  switch (kind) {
    case KeyKind::Shift:
      KeyMake(pc.scanCode, false, 0);
      break;
    case KeyKind::Text:  // with Ctrl or Alt held a key types nothing
      KeyMake(pc.scanCode, printable, printable ? static_cast<uint8_t>(character) : 0);
      break;
    case KeyKind::Fixed:
      KeyMake(pc.scanCode, true, pc.character);
      break;
    case KeyKind::Keypad:  // settled above
    case KeyKind::Extended:
      KeyMake(pc.scanCode, true, 0);
      break;
  }
  return 1;
}

EMSCRIPTEN_KEEPALIVE void WebKeyUp(const char* code) {
  const int index = FindPcKey(code);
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
