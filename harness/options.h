// The command line shared by both programs.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "audio/opl_choice.h"
#include "machine/program.h"

struct Options {
  bool headless = false;
  std::string keysPath;        // "-" for standard input
  long maxFrames = 0;          // 0: no limit
  std::string tracePath;
  std::string shotList;
  std::string shotDir;
  std::string dumpPath;
  std::string audioOutPath;
  std::string videoOutPath;
  int videoWidth = 0;          // 0 with videoHeight: the container's default
  int videoHeight = 0;
  int videoFps = 70;
  int fps = 70;                // 0: unpaced
  bool squareAspect = false;
  int scale = 0;               // 0: pick from the desktop
  bool fullscreen = false;
  bool noHold = false;
  bool mute = false;
  OplEmulator opl = OplEmulator::kNuked;
  size_t memLimit = 0;         // 0: no limit on the work areas
  bool help = false;           // -h or --help
  bool version = false;
  std::vector<char*> positional;
};

extern Options HostOptions;

// Fills `options`; on a usage error returns false with one line in `error`.
bool ParseOptions(int argc, char** argv, const ProgramInfo& info, Options& options,
                  std::string& error);
void PrintUsage(const ProgramInfo& info);
void PrintVersion(const ProgramInfo& info);
