// Running a program: the command line, the host, the program, its end.
#pragma once

#include "machine/program.h"

// Parses the command line, builds the host, runs the program and returns
// the process exit status.
int RunProgram(int argc, char** argv, const ProgramInfo& info);
