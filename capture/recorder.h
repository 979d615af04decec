// What a run leaves for inspection: the trace, the shots and the dump.
// Every host uses it; the headless host always, the others on request.
#pragma once

#include <string>

#include "machine/program.h"

struct RecorderSettings {
  std::string tracePath;  // empty: no trace
  std::string shotList;   // "12,40-45,all"; empty: no shots
  std::string shotDir;    // empty: the current directory
  std::string dumpPath;   // empty: no dump
  // Each trace line written out as it is made, for a run in real time that
  // someone (or a test) follows as it goes; a headless run writes in blocks.
  bool traceLineByLine = false;
};

// Opens the trace and the dump, what they hold untouched, and reads the
// shot list. On a failure returns false with one line in `error`, and
// nothing is left open or created.
bool StartRecorder(const ProgramInfo& info, const RecorderSettings& settings, std::string& error);
// Every output of the run is open: the trace and the dump are emptied.
void CommitRecorder();
// The run does not start: the trace and the dump are closed as they were,
// and removed if StartRecorder created them.
void DropRecorder();
// Whether the run records anything at all.
bool Recording();
// After the n-th presented frame (1-based): a trace line and a shot if asked.
void RecordFrame(long frame);
// At the end of the run: the dump, if asked; closes the trace.
void FinishRecorder(long frames, int status);
