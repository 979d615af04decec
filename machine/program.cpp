/*
 * Ends a program by throwing ProgramEnd, notes the watched signals in a flag that CheckInterrupt
 * turns into an exit status, and keeps a few end hooks that run once each.
 */
#include "machine/program.h"

#include <csignal>

#include "machine/exit_status.h"

namespace {

volatile std::sig_atomic_t interruptRequested = 0;  // the signal's number
#ifdef SIGHUP
constexpr int kWatchedSignals[] = {SIGINT, SIGTERM, SIGHUP};
#else
// Windows: Ctrl+C in the console arrives as SIGINT; there is no hang-up.
constexpr int kWatchedSignals[] = {SIGINT, SIGTERM};
#endif
// Four slots: a fifth distinct hook is not stored.
void (*endHooks[4])() = {};
const char* commandName = "program";

void OnInterrupt(int signal) { interruptRequested = signal; }

}  // namespace

void SetCommandName(const char* name) { commandName = name; }

const char* CommandName() { return commandName; }

void EndProgram(int status) { throw ProgramEnd{status}; }

void IgnoreWriteSignals() {
#ifdef SIGPIPE
  std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

void WatchInterrupt(bool on) {
  interruptRequested = 0;
  for (int signal : kWatchedSignals) std::signal(signal, on ? OnInterrupt : SIG_DFL);
}

void CheckInterrupt() {
  // Example: Ctrl+C stores SIGINT, which is 2, so the program ends with 130.
  if (interruptRequested != 0) EndProgram(128 + interruptRequested);
}

bool IsInterruptStatus(int status) {
  for (int signal : kWatchedSignals)
    if (status == 128 + signal) return true;
  return false;
}

void AtProgramEnd(void (*hook)()) {
  for (auto& slot : endHooks) {
    // Registering the same hook again changes nothing.
    if (slot == hook) return;
    if (slot == nullptr) {
      slot = hook;
      return;
    }
  }
}

void RunProgramEndHooks() {
  for (auto& hook : endHooks) {
    if (hook != nullptr) {
      auto run = hook;
      // Cleared before the call, so a hook that reaches RunProgramEndHooks again is not run twice.
      hook = nullptr;
      run();
    }
  }
}
