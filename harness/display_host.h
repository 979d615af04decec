// The host that shows a run to a person: an SDL window on the desktop, the
// page's canvas in the browser. Each host library defines it (hosts/window,
// hosts/web); a build without a display (hosts/node) defines it to say so.
// The program's CMake target picks one by the host library it links.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "harness/key_script.h"
#include "machine/host.h"
#include "machine/program.h"

// Opens the display as the options say and plays the parsed key script (the
// recorder is already started). Without a display returns nullptr with one
// line in `error` (the harness ends with kExitNoDisplay).
std::unique_ptr<Host> CreateDisplayHost(const ProgramInfo& info, std::vector<ScriptEvent> script,
                                        std::string& error);
