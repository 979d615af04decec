// The windowed host (SDL2).
#pragma once

#include <memory>
#include <string>

#include <vector>

#include "machine/host.h"
#include "machine/key_script.h"
#include "machine/program.h"

// Opens the window as the options say and plays the parsed key script (the
// recorder is already started). Without a display returns nullptr with one
// line in `error` (the caller exits with status 1).
std::unique_ptr<Host> CreateWindowHost(const ProgramInfo& info, std::vector<ScriptEvent> script,
                                       std::string& error);
