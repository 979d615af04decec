/*
 * Writes lines the page reports as printed onto the machine's text page at the cursor.
 * StartWebConsole switches taking on and registers StopTaking for the program's end.
 * WebConsoleLine maps each character to code page 437 via FromUtf8, writes it, and wraps or
 * scrolls through NewLine.
 */
#include "hosts/web/web_console.h"

#include <emscripten.h>

#include <cstdint>
#include <cstring>

#include "machine/cp437.h"
#include "machine/machine_state.h"
#include "machine/program.h"
#include "machine/services.h"

namespace {

bool Taking = false;

void StopTaking() { Taking = false; }

// The code page 437 character whose UTF-8 form starts `utf8`; its length
// in `used`. Characters the code page lacks print as '?'.
uint8_t FromUtf8(const char* utf8, int* used) {
  // The first code whose UTF-8 form prefixes the input wins, searched from 32 upward.
  for (int code = 32; code < 256; ++code) {
    const char* form = Cp437ToUtf8(static_cast<uint8_t>(code));
    const size_t length = std::strlen(form);
    if (length > 0 && std::strncmp(form, utf8, length) == 0) {
      *used = static_cast<int>(length);
      return static_cast<uint8_t>(code);
    }
  }
  // Skips the continuation bytes (10xxxxxx), so one '?' stands for the whole character.
  int length = 1;
  while ((static_cast<uint8_t>(utf8[length]) & 0xC0) == 0x80) ++length;
  *used = length;
  return '?';
}

void NewLine() {
  int row = Machine.cursorRow + 1;
  if (row == kTextRows) {  // the page scrolls up a row
    // Each cell is two bytes, so the page moves up by one row's bytes; the freed bottom row gets
    // spaces with attribute 7.
    std::memmove(Machine.textPage, Machine.textPage + kTextColumns * 2,
                 (kTextRows - 1) * kTextColumns * 2);
    for (int column = 0; column < kTextColumns; ++column)
      WriteTextCell(kTextRows - 1, column, ' ', 7);
    row = kTextRows - 1;
  }
  SetCursorPosition(row, 0);
}

}  // namespace

void StartWebConsole() {
  Taking = true;
  AtProgramEnd(StopTaking);
}

extern "C" EMSCRIPTEN_KEEPALIVE void WebConsoleLine(const char* utf8) {
  if (!Taking || Machine.mode != kTextMode) return;
  for (const char* p = utf8; *p != '\0';) {
    if (*p == '\r') {
      SetCursorPosition(Machine.cursorRow, 0);
      ++p;
      continue;
    }
    int used = 1;
    const uint8_t character = FromUtf8(p, &used);
    p += used;
    // The cursor may rest one past the last column; the wrap happens only when another character
    // comes.
    if (Machine.cursorColumn == kTextColumns) NewLine();
    const int cell = (Machine.cursorRow * kTextColumns + Machine.cursorColumn) * 2;
    // Keeps the attribute byte the cell already holds.
    WriteTextCell(Machine.cursorRow, Machine.cursorColumn, character, Machine.textPage[cell + 1]);
    SetCursorPosition(Machine.cursorRow, Machine.cursorColumn + 1);
  }
  // Stands for the newline the page stripped from the line.
  NewLine();
}
