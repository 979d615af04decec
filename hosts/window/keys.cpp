// SDL scancodes (key positions) to the keys of the PC: SDL numbers its
// scancodes by the keys' USB HID usages, which the PC key table holds.
#include "hosts/window/keys.h"

#include "harness/key_names.h"
#include "machine/machine_state.h"
#include "machine/pc_keys.h"

namespace {

// The PC key in each SDL key position, looked up once.
const PcKey* PcKeyAt(SDL_Scancode code) {
  static const PcKey* byScancode[SDL_NUM_SCANCODES] = {};
  static bool built = false;
  if (!built) {
    for (int at = 0; at < SDL_NUM_SCANCODES; ++at) byScancode[at] = FindPcKeyByUsbUsage(static_cast<unsigned>(at));
    built = true;
  }
  return code >= 0 && code < SDL_NUM_SCANCODES ? byScancode[code] : nullptr;
}

}  // namespace

bool IsShiftKey(SDL_Scancode code) {
  const PcKey* pc = PcKeyAt(code);
  return pc != nullptr && pc->kind == PcKeyKind::Shift;
}

void PressPcKey(PcKeyboard& keys, const SDL_Keysym& keysym, unsigned pump) {
  const PcKey* pc = PcKeyAt(keysym.scancode);
  if (pc == nullptr) return;
  keys.held[keysym.scancode] = pc->scanCode;
  keys.downInPump[keysym.scancode] = pump;
  // A text key's keystroke follows with SDL's text input.
  const bool numLock = (keysym.mod & KMOD_NUM) != 0;
  keys.textScanCode = PressPcKey(*pc, numLock, 0) == PcKeyKind::Text ? pc->scanCode : 0;
}

void ReleasePcKey(PcKeyboard& keys, SDL_Scancode code) {
  if (keys.held[code] != 0) {
    KeyBreak(keys.held[code]);
    keys.held[code] = 0;
  }
}

void ReleaseAllPcKeys(PcKeyboard& keys) {
  for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
    if (keys.held[code] != 0) KeyBreak(keys.held[code]);
    keys.held[code] = 0;
  }
}

void TypeText(PcKeyboard& keys, const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    const auto character = static_cast<uint8_t>(*p);
    if (character < 32 || character > 126) continue;
    uint8_t scanCode = keys.textScanCode;
    KeyInfo info;
    if (scanCode == 0 && LookUpCharacterKey(character, info)) scanCode = info.scanCode;
    KeyMake(scanCode, true, character);
    keys.textScanCode = 0;
  }
}
