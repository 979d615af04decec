/*
 * Tells whether rows of the text page hold anything other than spaces and zero characters.
 */
#include "machine/host_support.h"

#include "machine/machine_state.h"

// Only the character byte of each cell is checked, so a blank row that has colours still counts as
// blank.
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
