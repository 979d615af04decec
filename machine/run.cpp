#include <csignal>
#include <cstdio>
#include <string>

#include "machine/ansi_text.h"
#include "machine/display.h"
#include "machine/host.h"
#include "machine/host_headless.h"
#include "machine/host_support.h"
#include "machine/host_window.h"
#include "machine/key_script.h"
#include "machine/machine_state.h"
#include "machine/options.h"
#include "machine/output_failure.h"
#include "machine/program.h"
#include "machine/recorder.h"

namespace {

struct ProgramEnd {
  int status;
};

volatile std::sig_atomic_t interruptRequested = 0;
void (*endHooks[4])() = {};

void OnInterrupt(int) { interruptRequested = 1; }

void RunEndHooks() {
  for (auto& hook : endHooks) {
    if (hook != nullptr) {
      auto run = hook;
      hook = nullptr;
      run();
    }
  }
}

// ANSI foreground of text colour k.
constexpr int kAnsiColour[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};

bool RowIsBlank(int row) {
  for (int column = 0; column < kTextColumns; ++column)
    if (Machine.textPage[(row * kTextColumns + column) * 2] != ' ' &&
        Machine.textPage[(row * kTextColumns + column) * 2] != 0)
      return false;
  return true;
}

// The text page outlasts the program, as on the PC: its rows go to standard
// output so that they stay above the next prompt.
void PrintTextPage() {
  int first = 0;
  int last = kTextRows - 1;
  while (first <= last && RowIsBlank(first)) ++first;
  while (last >= first && RowIsBlank(last)) --last;
  const AnsiText out = StartAnsiText(kAnsiColour);
  for (int row = first; row <= last; ++row) {
    int end = kTextColumns;
    while (end > 0 && (Machine.textPage[(row * kTextColumns + end - 1) * 2] == ' ' ||
                       Machine.textPage[(row * kTextColumns + end - 1) * 2] == 0))
      --end;
    int current = -1;
    for (int column = 0; column < end; ++column) {
      const uint8_t* cell = &Machine.textPage[(row * kTextColumns + column) * 2];
      int attribute = cell[1] & 15;
      if (out.colour && attribute != current) {
        AnsiColour(out, attribute);
        current = attribute;
      }
      AnsiCharacter(cell[0]);
    }
    AnsiLineEnd(out, current >= 0);
  }
  std::fflush(stdout);
}

}  // namespace

void EndProgram(int status) { throw ProgramEnd{status}; }

void CheckInterrupt() {
  if (interruptRequested) EndProgram(130);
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

int RunProgram(int argc, char** argv, const ProgramInfo& info) {
  HostOptions = Options{};
  std::string error;
  if (!ParseOptions(argc, argv, info, HostOptions, error)) {
    std::fprintf(stderr, "%s: %s\n", info.name, error.c_str());
    return 2;
  }
  if (HostOptions.help) {
    PrintUsage(info);
    return 0;
  }
  if (info.beforeHost != nullptr) {
    int status = info.beforeHost(static_cast<int>(HostOptions.positional.size()),
                                 HostOptions.positional.data());
    if (status >= 0) return status;
  }
  ResetMachine();
  // Everything the command line names is checked before any host exists.
  std::vector<ScriptEvent> events;
  if ((!HostOptions.keysPath.empty() && !LoadKeyScript(HostOptions.keysPath, events, error)) ||
      !StartRecorder(info, error)) {
    std::fprintf(stderr, "%s: %s\n", info.name, error.c_str());
    return 2;
  }
  const int workAreaStatus = info.takeWorkAreas != nullptr ? info.takeWorkAreas() : -1;
  // Without its work areas the program ends before the display changes;
  // the headless host still records the run (its dump).
  if (workAreaStatus >= 0 && !HostOptions.headless) return workAreaStatus;
  // The host takes the parsed script; the recorder stays started.
  std::unique_ptr<Host> host = HostOptions.headless
                                   ? CreateHeadlessHost(info, std::move(events), error)
                                   : CreateWindowHost(info, std::move(events), error);
  if (host == nullptr) {
    std::fprintf(stderr, "%s: %s\n", info.name, error.c_str());
    return HostOptions.headless ? 2 : 1;  // the headless host fails only on its WAV file
  }
  ActiveHost = host.get();
  interruptRequested = 0;
  std::signal(SIGINT, OnInterrupt);
  int status;
  try {
    status = workAreaStatus >= 0 ? workAreaStatus : info.run();
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  std::fflush(stdout);
  RunEndHooks();
  if (Machine.mode == kTextMode) PrintTextPage();
  try {
    host->Finish(status);
  } catch (const ProgramEnd&) {
    // closing the window while the final page is held ends nothing more
  }
  // A trace, dump or WAV that could not be written is never a success.
  status = StatusAfterOutputs(status);
  ActiveHost = nullptr;
  std::signal(SIGINT, SIG_DFL);
  return status;
}
