// The headless host: no window, no audio device, a virtual clock.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "harness/key_script.h"
#include "machine/host.h"
#include "machine/program.h"

// Takes the parsed key script (the recorder is already started) and opens
// the WAV file if asked; on a failure returns nullptr with one line in
// `error`.
std::unique_ptr<Host> CreateHeadlessHost(const ProgramInfo& info, std::vector<ScriptEvent> script,
                                         std::string& error);
