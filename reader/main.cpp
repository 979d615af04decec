/*
 * Hands the reader's flags, names and hooks, RunReader among them, to RunProgram; the --text entry
 * of kFlags points at TextOnly.
 */
#include "harness/run.h"
#include "machine/exit_status.h"
#include "reader/info_text.h"
#include "reader/run_reader.h"

namespace {

bool TextOnly = false;

const ProgramFlag kFlags[] = {
    {"--text", "print the info text to standard output and exit", &TextOnly},
    {nullptr, nullptr, nullptr},
};

// With --text set, prints the info text and returns the normal exit status; otherwise returns -1.
int BeforeHost(int, char**) {
  if (!TextOnly) return -1;
  PrintInfoText();
  return kExitNormal;
}

const ProgramInfo kReader{
    .name = "reader",
    .flags = kFlags,
    .beforeHost = BeforeHost,
    .run = RunReader,
    .traceState = WriteReaderTrace,
    .takeWorkAreas = TakeReaderWorkAreas,
    .title = "Valdoriel info reader",
    .installedName = "valdoriel-reader",
};

}  // namespace

int main(int argc, char** argv) { return RunProgram(argc, argv, kReader); }
