// What a program hands the harness besides the operations (its name, its
// extra options, its trace fields), and how a program ends.
#pragma once

#include <cstddef>

struct ProgramFlag {
  const char* name;  // "--text"
  const char* help;
  bool* target;
};

// The program's state after each presented frame, for the trace: write
// "name=value" fields separated by spaces into `out` (no leading space),
// return the length written.
using TraceStateWriter = int (*)(char* out, int capacity);

struct ProgramInfo {
  const char* name = "";                      // "reader": shots are named reader-000012.png
  const ProgramFlag* flags = nullptr;         // program-specific flags, ended by {nullptr}
  bool acceptsPositional = false;             // plain words on the command line are allowed
  // Runs after the command line is read and before any host exists.
  // Returns -1 to go on, or an exit status to end with at once.
  int (*beforeHost)(int positionalCount, char** positional) = nullptr;
  int (*run)() = nullptr;                     // the program itself; returns its status
  TraceStateWriter traceState = nullptr;      // its fields in each trace line
  // Takes the program's work areas before any window appears, so that a
  // heap too small ends the run with the same status with or without a
  // display. Returns -1 to go on, or the status to end with (the program
  // has said why in one line).
  int (*takeWorkAreas)() = nullptr;
  const char* title = nullptr;                // the window's title
  const char* usage = nullptr;                // the usage line's words after the options
  const char* helpNote = nullptr;             // lines printed after the options in --help
  // The command it is installed as ("valdoriel-reader"): started under
  // that name, it says that name in its messages, --help and --version.
  const char* installedName = nullptr;
};

// The name the program's messages start with: its own name, or its
// installed command's when it was started as that (set by the harness).
void SetCommandName(const char* name);
const char* CommandName();

// Thrown by EndProgram; the harness catches it where the program was
// started.
struct ProgramEnd {
  int status;
};

// Ends the program at once with `status` (unwinds back to the harness).
[[noreturn]] void EndProgram(int status);

// The process's signal policy, set once at start: a write past a file
// size limit or into a pipe whose reader quit fails with an error (EFBIG,
// EPIPE) that the outputs report, instead of killing the process.
void IgnoreWriteSignals();
// Ctrl+C (SIGINT), SIGTERM and SIGHUP are noted while the program runs; the
// hosts call CheckInterrupt at every operation, which then ends the program
// with 128 + the signal's number (130, 143, 129), the outputs finished.
void WatchInterrupt(bool on);
void CheckInterrupt();
// Whether `status` is the end that a noted signal gives.
bool IsInterruptStatus(int status);

// Called once when the program ends, however it ends (the form closes its
// file here). At most a few.
void AtProgramEnd(void (*hook)());
// Runs the hooks, each once.
void RunProgramEndHooks();
