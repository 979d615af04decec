/*
 * Puts the held-page title on the window, tells a terminal on standard error, then turns the loop
 * and sleeps between turns until Turn reports how the hold ended.
 */
#include "hosts/window/hold.h"

#include <unistd.h>

#include <cstdio>

void HoldTitle(const char* title, char* out, int capacity) {
  std::snprintf(out, static_cast<size_t>(capacity), "%s - ended: press a key or close the window",
                title);
}

int HoldFinalPage(const char* name, WindowDisplay& display, HoldLoop& loop, int status) {
  char title[160];
  HoldTitle(display.Title(), title, sizeof title);
  display.SetTitle(title);
  if (isatty(STDERR_FILENO))
    std::fprintf(stderr, "%s: the window keeps the final page: press a key in it or close it\n",
                 name);
  HoldEnd end = HoldEnd::None;
  while ((end = loop.Turn()) == HoldEnd::None) loop.WaitForEvents();
  // Ended by Ctrl+C: exit status 130. A key or a closed window keeps the program's own status.
  return end == HoldEnd::Interrupt ? 130 : status;
}
