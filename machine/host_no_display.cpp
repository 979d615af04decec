// Node.js has no display: as on a desktop without one, only the headless
// host runs there.
#include "machine/host_window.h"

std::unique_ptr<Host> CreateWindowHost(const ProgramInfo&, std::vector<ScriptEvent>, std::string& error) {
  error = "no display available under Node.js; try --headless";
  return nullptr;
}
