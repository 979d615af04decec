// The held page: when a program ends in text mode, the window keeps its
// final page, as the PC's screen did, until a key is pressed, the window is
// closed or Ctrl+C is pressed. The title (and standard error, when it is a
// terminal) says so, so that the terminal does not look hung.
#pragma once

#include "hosts/window/display.h"

enum class HoldEnd { None, Key, Closed, Interrupt };

// The window's loop as the hold drives it.
class HoldLoop {
 public:
  virtual ~HoldLoop() = default;
  // Takes in events and the key script and draws what is due; says
  // whether (and how) the hold is over.
  virtual HoldEnd Turn() = 0;
  // Sleeps until an event may have come or something is due.
  virtual void WaitForEvents() = 0;
};

// The title shown while the page is held, in `out`.
void HoldTitle(const char* title, char* out, int capacity);

// Holds the page; returns the exit status: 130 after Ctrl+C, else `status`.
int HoldFinalPage(const char* name, WindowDisplay& display, HoldLoop& loop, int status);
