// The headless host: no window, no audio device, a virtual clock.
#pragma once

#include <memory>
#include <string>

#include "host.h"
#include "program.h"

// Reads the key script and opens the trace; on a failure returns nullptr
// with one line in `error`.
std::unique_ptr<Host> CreateHeadlessHost(const ProgramInfo& info, std::string& error);
