// SDL scancodes (key positions) to the PC's set-1 make codes.
#include "machine/window_keys.h"

#include "machine/key_names.h"
#include "machine/machine_state.h"

namespace {

// PressPcKey decides by kind whether the make carries a keystroke now, later with the text input,
// or not at all.
enum class KeyKind : uint8_t {
  Shift,     // modifiers and lock keys: no keystroke
  Text,      // the keystroke comes with SDL's text input
  Keypad,    // text with Num Lock on, else a cursor key
  Fixed,     // a keystroke with a fixed character code
  Extended,  // a keystroke with character code 0
};

// One key position: the SDL scancode, the set-1 make code sent for it, how it types, and the
// character a Fixed key types.
struct PcKey {
  SDL_Scancode sdl;
  uint8_t scanCode;
  KeyKind kind;
  uint8_t character;
};

// FindPcKey indexes this table by `sdl`, so each scancode may appear once; the grey keys reuse
// keypad make codes but have scancodes of their own.
constexpr PcKey kPcKeys[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, KeyKind::Fixed, 27},
    {SDL_SCANCODE_1, 0x02, KeyKind::Text, 0},
    {SDL_SCANCODE_2, 0x03, KeyKind::Text, 0},
    {SDL_SCANCODE_3, 0x04, KeyKind::Text, 0},
    {SDL_SCANCODE_4, 0x05, KeyKind::Text, 0},
    {SDL_SCANCODE_5, 0x06, KeyKind::Text, 0},
    {SDL_SCANCODE_6, 0x07, KeyKind::Text, 0},
    {SDL_SCANCODE_7, 0x08, KeyKind::Text, 0},
    {SDL_SCANCODE_8, 0x09, KeyKind::Text, 0},
    {SDL_SCANCODE_9, 0x0A, KeyKind::Text, 0},
    {SDL_SCANCODE_0, 0x0B, KeyKind::Text, 0},
    {SDL_SCANCODE_MINUS, 0x0C, KeyKind::Text, 0},
    {SDL_SCANCODE_EQUALS, 0x0D, KeyKind::Text, 0},
    {SDL_SCANCODE_BACKSPACE, 0x0E, KeyKind::Fixed, 8},
    {SDL_SCANCODE_TAB, 0x0F, KeyKind::Fixed, 9},
    {SDL_SCANCODE_Q, 0x10, KeyKind::Text, 0},
    {SDL_SCANCODE_W, 0x11, KeyKind::Text, 0},
    {SDL_SCANCODE_E, 0x12, KeyKind::Text, 0},
    {SDL_SCANCODE_R, 0x13, KeyKind::Text, 0},
    {SDL_SCANCODE_T, 0x14, KeyKind::Text, 0},
    {SDL_SCANCODE_Y, 0x15, KeyKind::Text, 0},
    {SDL_SCANCODE_U, 0x16, KeyKind::Text, 0},
    {SDL_SCANCODE_I, 0x17, KeyKind::Text, 0},
    {SDL_SCANCODE_O, 0x18, KeyKind::Text, 0},
    {SDL_SCANCODE_P, 0x19, KeyKind::Text, 0},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, KeyKind::Text, 0},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, KeyKind::Text, 0},
    {SDL_SCANCODE_RETURN, 0x1C, KeyKind::Fixed, 13},
    {SDL_SCANCODE_LCTRL, 0x1D, KeyKind::Shift, 0},
    {SDL_SCANCODE_A, 0x1E, KeyKind::Text, 0},
    {SDL_SCANCODE_S, 0x1F, KeyKind::Text, 0},
    {SDL_SCANCODE_D, 0x20, KeyKind::Text, 0},
    {SDL_SCANCODE_F, 0x21, KeyKind::Text, 0},
    {SDL_SCANCODE_G, 0x22, KeyKind::Text, 0},
    {SDL_SCANCODE_H, 0x23, KeyKind::Text, 0},
    {SDL_SCANCODE_J, 0x24, KeyKind::Text, 0},
    {SDL_SCANCODE_K, 0x25, KeyKind::Text, 0},
    {SDL_SCANCODE_L, 0x26, KeyKind::Text, 0},
    {SDL_SCANCODE_SEMICOLON, 0x27, KeyKind::Text, 0},
    {SDL_SCANCODE_APOSTROPHE, 0x28, KeyKind::Text, 0},
    {SDL_SCANCODE_GRAVE, 0x29, KeyKind::Text, 0},
    {SDL_SCANCODE_LSHIFT, 0x2A, KeyKind::Shift, 0},
    {SDL_SCANCODE_BACKSLASH, 0x2B, KeyKind::Text, 0},
    {SDL_SCANCODE_Z, 0x2C, KeyKind::Text, 0},
    {SDL_SCANCODE_X, 0x2D, KeyKind::Text, 0},
    {SDL_SCANCODE_C, 0x2E, KeyKind::Text, 0},
    {SDL_SCANCODE_V, 0x2F, KeyKind::Text, 0},
    {SDL_SCANCODE_B, 0x30, KeyKind::Text, 0},
    {SDL_SCANCODE_N, 0x31, KeyKind::Text, 0},
    {SDL_SCANCODE_M, 0x32, KeyKind::Text, 0},
    {SDL_SCANCODE_COMMA, 0x33, KeyKind::Text, 0},
    {SDL_SCANCODE_PERIOD, 0x34, KeyKind::Text, 0},
    {SDL_SCANCODE_SLASH, 0x35, KeyKind::Text, 0},
    {SDL_SCANCODE_RSHIFT, 0x36, KeyKind::Shift, 0},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, KeyKind::Text, 0},
    {SDL_SCANCODE_LALT, 0x38, KeyKind::Shift, 0},
    {SDL_SCANCODE_SPACE, 0x39, KeyKind::Text, 0},
    {SDL_SCANCODE_CAPSLOCK, 0x3A, KeyKind::Shift, 0},
    {SDL_SCANCODE_F1, 0x3B, KeyKind::Extended, 0},
    {SDL_SCANCODE_F2, 0x3C, KeyKind::Extended, 0},
    {SDL_SCANCODE_F3, 0x3D, KeyKind::Extended, 0},
    {SDL_SCANCODE_F4, 0x3E, KeyKind::Extended, 0},
    {SDL_SCANCODE_F5, 0x3F, KeyKind::Extended, 0},
    {SDL_SCANCODE_F6, 0x40, KeyKind::Extended, 0},
    {SDL_SCANCODE_F7, 0x41, KeyKind::Extended, 0},
    {SDL_SCANCODE_F8, 0x42, KeyKind::Extended, 0},
    {SDL_SCANCODE_F9, 0x43, KeyKind::Extended, 0},
    {SDL_SCANCODE_F10, 0x44, KeyKind::Extended, 0},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, KeyKind::Shift, 0},
    {SDL_SCANCODE_SCROLLLOCK, 0x46, KeyKind::Shift, 0},
    {SDL_SCANCODE_KP_7, 0x47, KeyKind::Keypad, 0},
    {SDL_SCANCODE_KP_8, 0x48, KeyKind::Keypad, 0},
    {SDL_SCANCODE_KP_9, 0x49, KeyKind::Keypad, 0},
    {SDL_SCANCODE_KP_MINUS, 0x4A, KeyKind::Text, 0},
    {SDL_SCANCODE_KP_4, 0x4B, KeyKind::Keypad, 0},
    {SDL_SCANCODE_KP_5, 0x4C, KeyKind::Keypad, 0},
    {SDL_SCANCODE_KP_6, 0x4D, KeyKind::Keypad, 0},
    {SDL_SCANCODE_KP_PLUS, 0x4E, KeyKind::Text, 0},
    {SDL_SCANCODE_KP_1, 0x4F, KeyKind::Keypad, 0},
    {SDL_SCANCODE_KP_2, 0x50, KeyKind::Keypad, 0},
    {SDL_SCANCODE_KP_3, 0x51, KeyKind::Keypad, 0},
    {SDL_SCANCODE_KP_0, 0x52, KeyKind::Keypad, 0},
    {SDL_SCANCODE_KP_PERIOD, 0x53, KeyKind::Keypad, 0},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, KeyKind::Text, 0},
    {SDL_SCANCODE_F11, 0x57, KeyKind::Extended, 0},
    {SDL_SCANCODE_F12, 0x58, KeyKind::Extended, 0},
    // The grey keys send 0xE0 first; the byte left at the port is the same
    // as that of the keypad key in their place.
    {SDL_SCANCODE_KP_ENTER, 0x1C, KeyKind::Fixed, 13},
    {SDL_SCANCODE_RCTRL, 0x1D, KeyKind::Shift, 0},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, KeyKind::Text, 0},
    {SDL_SCANCODE_RALT, 0x38, KeyKind::Shift, 0},
    {SDL_SCANCODE_HOME, 0x47, KeyKind::Extended, 0},
    {SDL_SCANCODE_UP, 0x48, KeyKind::Extended, 0},
    {SDL_SCANCODE_PAGEUP, 0x49, KeyKind::Extended, 0},
    {SDL_SCANCODE_LEFT, 0x4B, KeyKind::Extended, 0},
    {SDL_SCANCODE_RIGHT, 0x4D, KeyKind::Extended, 0},
    {SDL_SCANCODE_END, 0x4F, KeyKind::Extended, 0},
    {SDL_SCANCODE_DOWN, 0x50, KeyKind::Extended, 0},
    {SDL_SCANCODE_PAGEDOWN, 0x51, KeyKind::Extended, 0},
    {SDL_SCANCODE_INSERT, 0x52, KeyKind::Extended, 0},
    {SDL_SCANCODE_DELETE, 0x53, KeyKind::Extended, 0},
    {SDL_SCANCODE_LGUI, 0x5B, KeyKind::Shift, 0},
    {SDL_SCANCODE_RGUI, 0x5C, KeyKind::Shift, 0},
    {SDL_SCANCODE_APPLICATION, 0x5D, KeyKind::Shift, 0},
};

// Builds the scancode-to-entry table on the first call and reuses it; returns null for an unmapped
// scancode or one outside 0..SDL_NUM_SCANCODES-1.
const PcKey* FindPcKey(SDL_Scancode code) {
  static const PcKey* byScancode[SDL_NUM_SCANCODES] = {};
  static bool built = false;
  if (!built) {
    for (const PcKey& key : kPcKeys) byScancode[key.sdl] = &key;
    built = true;
  }
  return code >= 0 && code < SDL_NUM_SCANCODES ? byScancode[code] : nullptr;
}

}  // namespace

// True for modifiers, lock keys and the GUI and application keys, which are all marked Shift;
// false for unmapped keys.
bool IsShiftKey(SDL_Scancode code) {
  const PcKey* pc = FindPcKey(code);
  return pc != nullptr && pc->kind == KeyKind::Shift;
}

// Records the held make code and the pump of the press per scancode, then sends the make. Text
// keys send it without a keystroke and leave their code in textScanCode for TypeText, which sends
// the keystroke when SDL's text arrives.
void PressPcKey(PcKeyboard& keys, const SDL_Keysym& keysym, unsigned pump) {
  const PcKey* pc = FindPcKey(keysym.scancode);
  if (pc == nullptr) return;
  // A non-null entry means the scancode is below SDL_NUM_SCANCODES, the range ReleaseAllPcKeys
  // walks in held.
  keys.held[keysym.scancode] = pc->scanCode;
  keys.downInPump[keysym.scancode] = pump;
  // Cleared first so a code left by an earlier text key whose text never came is not paired with
  // this key's text.
  keys.textScanCode = 0;
  KeyKind kind = pc->kind;
  if (kind == KeyKind::Keypad)
    kind = (keysym.mod & KMOD_NUM) != 0 ? KeyKind::Text : KeyKind::Extended;
  switch (kind) {
    case KeyKind::Shift:
      KeyMake(pc->scanCode, false, 0);
      break;
    case KeyKind::Text:  // the keystroke follows with the text input
      KeyMake(pc->scanCode, false, 0);
      keys.textScanCode = pc->scanCode;
      break;
    case KeyKind::Fixed:
      KeyMake(pc->scanCode, true, pc->character);
      break;
    // Extended, and Keypad resolved to Extended above.
    default:
      KeyMake(pc->scanCode, true, 0);
      break;
  }
}

// Breaks whatever code the press recorded, so an unmapped or never-pressed key does nothing;
// `code` must index held.
void ReleasePcKey(PcKeyboard& keys, SDL_Scancode code) {
  if (keys.held[code] != 0) {
    KeyBreak(keys.held[code]);
    keys.held[code] = 0;
  }
}

// Breaks each held code once and clears every slot, leaving no key down at the port.
void ReleaseAllPcKeys(PcKeyboard& keys) {
  for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
    if (keys.held[code] != 0) KeyBreak(keys.held[code]);
    keys.held[code] = 0;
  }
}

// Sends one keystroke for each printable ASCII byte of `text`; other bytes, such as those of a
// multi-byte UTF-8 character, are skipped. The first character takes the scan code of the key just
// pressed, the rest the code LookUpCharacterKey finds.
void TypeText(PcKeyboard& keys, const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    const auto character = static_cast<uint8_t>(*p);
    if (character < 32 || character > 126) continue;
    // E.g. Shift+2 on a US layout: the press left 0x03 here, the text is "@", and KeyMake(0x03,
    // true, '@') follows.
    uint8_t scanCode = keys.textScanCode;
    KeyInfo info;
    // When the lookup fails too, the keystroke goes out with scan code 0 and only the character.
    if (scanCode == 0 && LookUpCharacterKey(character, info)) scanCode = info.scanCode;
    KeyMake(scanCode, true, character);
    // Cleared after the first character, so only it uses the pressed key's code.
    keys.textScanCode = 0;
  }
}
