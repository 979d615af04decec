#include "machine/ansi_text.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "machine/cp437.h"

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
