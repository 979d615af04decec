#include "machine/program.h"

#include <csignal>

#include "machine/exit_status.h"

namespace {

volatile std::sig_atomic_t interruptRequested = 0;
void (*endHooks[4])() = {};
const char* commandName = "program";

void OnInterrupt(int) { interruptRequested = 1; }

}  // namespace

void SetCommandName(const char* name) { commandName = name; }

const char* CommandName() { return commandName; }

void EndProgram(int status) { throw ProgramEnd{status}; }

void WatchInterrupt(bool on) {
  interruptRequested = 0;
  std::signal(SIGINT, on ? OnInterrupt : SIG_DFL);
}

void CheckInterrupt() {
  if (interruptRequested) EndProgram(kExitInterrupt);
}

void AtProgramEnd(void (*hook)()) {
  for (auto& slot : endHooks) {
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
      hook = nullptr;
      run();
    }
  }
}
