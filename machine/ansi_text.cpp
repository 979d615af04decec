/*
 * Prints the text page to standard output as UTF-8, adding ANSI foreground colour escapes only
 * when stdout is a terminal and NO_COLOR is unset; the small printer helpers also serve other
 * colour text output.
 */
#include "machine/ansi_text.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "machine/cp437.h"
#include "machine/machine_state.h"

namespace {

// ANSI foreground of text colour k.
constexpr int kAnsiColour[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};

}  // namespace

// Colour is decided once per printer, and both conditions are needed: a terminal on stdout and no
// NO_COLOR variable.
AnsiText StartAnsiText(const int (&foreground)[16]) {
  return AnsiText{foreground, isatty(STDOUT_FILENO) && std::getenv("NO_COLOR") == nullptr};
}

void AnsiColour(const AnsiText& text, int k) {
  if (text.colour) std::printf("\x1b[%dm", text.foreground[k]);
}

void AnsiCharacter(uint8_t character) { std::fputs(Cp437ToUtf8(character), stdout); }

void AnsiLineEnd(const AnsiText& text, bool coloured) {
  std::fputs(text.colour && coloured ? "\x1b[0m\n" : "\n", stdout);
}

void PrintTextPage() {
  // If every row is blank, first ends at 25 and the second loop never runs, so nothing is printed.
  int first = 0;
  int last = kTextRows - 1;
  while (first <= last && TextRowBlank(first)) ++first;
  while (last >= first && TextRowBlank(last)) --last;
  const AnsiText out = StartAnsiText(kAnsiColour);
  for (int row = first; row <= last; ++row) {
    const uint8_t* cells = &Machine.textPage[row * kTextColumns * 2];
    // Trailing spaces and zero characters are trimmed, so each line stops at its last visible
    // character.
    int end = kTextColumns;
    while (end > 0 && (cells[(end - 1) * 2] == ' ' || cells[(end - 1) * 2] == 0)) --end;
    // -1 means no colour has been switched on in this row yet, so the first cell always writes
    // one, and the line end resets only then.
    int current = -1;
    for (int column = 0; column < end; ++column) {
      // Only the low four bits, the foreground colour, are kept; the background bits are dropped.
      const int attribute = cells[column * 2 + 1] & 15;
      if (out.colour && attribute != current) {
        AnsiColour(out, attribute);
        current = attribute;
      }
      AnsiCharacter(cells[column * 2]);
    }
    AnsiLineEnd(out, current >= 0);
  }
  (void)std::fflush(stdout);  // the terminal's text: a failure has nowhere to go
}
