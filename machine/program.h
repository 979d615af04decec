// What a program hands the machine besides the operations: its name, its
// extra options, its trace fields, and how it ends.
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
  const char* name;                // "reader": shots are named reader-000012.png
  const ProgramFlag* flags;        // program-specific flags, ended by {nullptr}
  bool acceptsPositional;          // plain words on the command line are allowed
  // Runs after the command line is read and before any host exists.
  // Returns -1 to go on, or an exit status to end with at once.
  int (*beforeHost)(int positionalCount, char** positional);
  int (*run)();                    // the program itself; returns its status
  TraceStateWriter traceState;     // its fields in each trace line (may be null)
  // Takes the program's work areas before any window appears, so that a
  // heap too small ends the run with the same status with or without a
  // display. Returns -1 to go on, or the status to end with (the program
  // has said why in one line). May be nullptr.
  int (*takeWorkAreas)();
};

// Parses the command line, builds the host, runs the program and returns
// the process exit status.
int RunProgram(int argc, char** argv, const ProgramInfo& info);

// Ends the program at once with `status` (unwinds back to RunProgram).
[[noreturn]] void EndProgram(int status);

// Reports a fatal error in one line: on stderr, and in a window also on
// the text page (switching to text mode), which the window then keeps
// shown until a key is pressed.
void ReportFinalError(const char* line);

// Called once when the program ends, however it ends (the form closes its
// file here). At most a few.
void AtProgramEnd(void (*hook)());
