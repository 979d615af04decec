#include "machine/machine_state.h"

#include <cstring>

MachineState Machine;

const uint8_t kTextColourEntry[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

void LoadTextModePalette() {
  // The 64 EGA-compatible entries of the text mode: bits 0..2 add two thirds
  // of blue, green and red, bits 3..5 one third of each; the rest is black.
  std::memset(Machine.palette, 0, sizeof Machine.palette);
  for (int e = 0; e < 64; ++e) {
    uint8_t* c = &Machine.palette[e * 3];
    c[0] = static_cast<uint8_t>(((e >> 2) & 1) * 42 + ((e >> 5) & 1) * 21);
    c[1] = static_cast<uint8_t>(((e >> 1) & 1) * 42 + ((e >> 4) & 1) * 21);
    c[2] = static_cast<uint8_t>((e & 1) * 42 + ((e >> 3) & 1) * 21);
  }
}

void ClearTextPage() {
  for (int cell = 0; cell < kTextRows * kTextColumns; ++cell) {
    Machine.textPage[cell * 2] = ' ';
    Machine.textPage[cell * 2 + 1] = 7;
  }
  Machine.cursorRow = 0;
  Machine.cursorColumn = 0;
}

void ResetMachine() {
  std::memset(&Machine, 0, sizeof Machine);
  std::memset(ScreenMemory, 0, sizeof ScreenMemory);
  Machine.mode = kTextMode;
  LoadTextModePalette();
  ClearTextPage();
  Machine.port = 0x9C;  // Enter released: the command line that started us
}

void KeyMake(uint8_t scanCode, bool hasKeystroke, uint8_t character) {
  if (scanCode == 0) return;  // the keyboard sends 0 only on an internal error
  Machine.port = scanCode;
  if (hasKeystroke && Machine.typeAheadCount < kTypeAheadSize) {
    Machine.typeAhead[Machine.typeAheadCount++] = KeyStroke{character};
  }
}

bool TextRowBlank(int row) {
  for (int column = 0; column < kTextColumns; ++column) {
    const uint8_t character = Machine.textPage[(row * kTextColumns + column) * 2];
    if (character != ' ' && character != 0) return false;
  }
  return true;
}

bool TextPageBlank() {
  for (int row = 0; row < kTextRows; ++row)
    if (!TextRowBlank(row)) return false;
  return true;
}

void KeyBreak(uint8_t scanCode) {
  if (scanCode == 0) return;
  Machine.port = static_cast<uint8_t>(scanCode | 0x80);
}
