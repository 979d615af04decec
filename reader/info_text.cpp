#include "reader/info_text.h"

#include <cstdio>

#include "draw/content.h"
#include "draw/text.h"
#include "machine/ansi_text.h"

namespace {
// ANSI foreground of text colour k; colour 0 of the reader is white.
constexpr int kAnsiColour[16] = {97, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
}  // namespace

void PrintInfoText() {
  const AnsiText out = StartAnsiText(kAnsiColour);
  int current = 0;  // the colour carries over from line to line
  for (const auto& line : InfoLines) {
    AnsiColour(out, current);
    for (int i = 1; i <= line[0]; ++i) {
      uint8_t b = line[i];
      if (IsColourCode(b)) {
        current = b - kFirstColourCode;
        AnsiColour(out, current);
      } else {
        AnsiCharacter(b);
      }
    }
    AnsiLineEnd(out, true);
  }
  (void)std::fflush(stdout);  // the terminal's text: a failure has nowhere to go
}
