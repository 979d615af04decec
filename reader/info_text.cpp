#include "reader/info_text.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "draw/content.h"
#include "machine/text_render.h"

namespace {
// ANSI foreground of text colour k; colour 0 of the reader is white.
constexpr int kAnsiColour[16] = {97, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
}  // namespace

void PrintInfoText() {
  bool colour = isatty(STDOUT_FILENO) && std::getenv("NO_COLOR") == nullptr;
  int current = 0;  // the colour carries over from line to line
  for (const auto& line : InfoLines) {
    if (colour) std::printf("\x1b[%dm", kAnsiColour[current]);
    for (int i = 1; i <= line[0]; ++i) {
      uint8_t b = line[i];
      if (b >= 224 && b <= 239) {
        current = b - 224;
        if (colour) std::printf("\x1b[%dm", kAnsiColour[current]);
      } else {
        std::fputs(Cp437ToUtf8(b), stdout);
      }
    }
    std::fputs(colour ? "\x1b[0m\n" : "\n", stdout);
  }
  std::fflush(stdout);
}
