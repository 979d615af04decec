#include "hosts/web/dom_keys.h"

#include <cstdint>

#include "machine/machine_state.h"
#include "machine/pc_keys.h"

namespace {

// The set-1 code each key of the table holds down at the port (0: up).
uint8_t Held[256];

}  // namespace

bool DomKeyDown(const char* code, int character) {
  const PcKey* key = FindPcKeyByDomCode(code);
  if (key == nullptr) return false;
  Held[key - kPcKeys] = key->scanCode;
  // With Ctrl or Alt held a key types nothing; a keypad key types with Num
  // Lock on, which the browser tells by the character.
  const bool printable = character >= 32 && character <= 126;
  PressPcKey(*key, printable, printable ? static_cast<uint8_t>(character) : 0);
  return true;
}

void DomKeyUp(const char* code) {
  const PcKey* key = FindPcKeyByDomCode(code);
  if (key == nullptr || Held[key - kPcKeys] == 0) return;
  KeyBreak(Held[key - kPcKeys]);
  Held[key - kPcKeys] = 0;
}

void DomReleaseKeys() {
  for (uint8_t& held : Held) {
    if (held != 0) KeyBreak(held);
    held = 0;
  }
}
