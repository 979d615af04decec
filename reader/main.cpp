#include "machine/program.h"
#include "reader/info_text.h"
#include "reader/run_reader.h"

namespace {

bool TextOnly = false;

const ProgramFlag kFlags[] = {
    {"--text", "print the info text to standard output and exit", &TextOnly},
    {nullptr, nullptr, nullptr},
};

int BeforeHost(int, char**) {
  if (!TextOnly) return -1;
  PrintInfoText();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const ProgramInfo info{"reader", kFlags, false, BeforeHost, RunReader, WriteReaderTrace,
                         TakeReaderWorkAreas};
  return RunProgram(argc, argv, info);
}
