// Node.js has no display: as on a desktop without one, only the headless
// host runs there, and its music only through --audio-out.
#include "harness/display_host.h"

std::unique_ptr<Host> CreateDisplayHost(const ProgramInfo&, std::vector<ScriptEvent>, std::string& error) {
  error = "no display available under Node.js; try --headless";
  return nullptr;
}
