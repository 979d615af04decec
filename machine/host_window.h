// The windowed host (SDL2).
#pragma once

#include <memory>
#include <string>

#include "host.h"
#include "program.h"

// Opens the window as the options say. Without a display returns nullptr
// with one line in `error` (the caller exits with status 1).
std::unique_ptr<Host> CreateWindowHost(const ProgramInfo& info, std::string& error);
