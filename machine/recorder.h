// What a run leaves for inspection: the trace, the shots and the dump.
// Both hosts use it; the headless host always, the windowed one on request.
#pragma once

#include <string>

#include "machine/program.h"

// Opens the trace and reads the shot list (HostOptions). On a failure
// returns false with one line in `error`.
bool StartRecorder(const ProgramInfo& info, std::string& error);
// After the n-th presented frame (1-based): a trace line and a shot if asked.
void RecordFrame(long frame);
// At the end of the run: the dump, if asked; closes the trace.
void FinishRecorder(long frames, int status);
