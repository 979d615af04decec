// The one interface behind the machine operations: each host (the window,
// the headless harness, the page) implements it, and the harness makes one
// the active host while a program runs.
#pragma once

#include <cstdint>

class Host {
 public:
  virtual ~Host() = default;
  // ScreenMemory has just been updated by PresentFrame.
  virtual void OnPresent() = 0;
  // A palette write, text write, cursor move or mode change: shown at once
  // by the windowed host, without a present.
  virtual void OnDisplayChange() = 0;
  // Called before every read of the port; the place to take in key events.
  virtual void OnPoll() = 0;
  // The type-ahead buffer is empty and the program wants a keystroke:
  // return once there is one.
  virtual void WaitForKeystroke() = 0;
  virtual void Wait(uint16_t ms) = 0;
  // The program has ended with `status`: keep the final text page shown
  // where that is the host's way, then release everything. Returns the exit
  // status, which Ctrl+C during the held page turns into 130.
  virtual int Finish(int status) = 0;
};

extern Host* ActiveHost;
