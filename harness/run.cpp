#include "harness/run.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "capture/output_failure.h"
#include "capture/recorder.h"
#include "harness/display_host.h"
#include "harness/headless_host.h"
#include "harness/key_script.h"
#include "harness/options.h"
#include "machine/ansi_text.h"
#include "machine/display.h"
#include "machine/exit_status.h"
#include "machine/final_report.h"
#include "machine/host.h"
#include "machine/machine_state.h"
#include "machine/message_text.h"
#include "machine/program.h"
#include "machine/services.h"

namespace {

// The installed command says its installed name; under any other name
// (the build tree's, a test's, the browser's) the program says its own,
// so that those runs' output stays the same.
const char* CalledAs(int argc, char** argv, const ProgramInfo& info) {
  if (argc < 1 || argv[0] == nullptr || info.installedName == nullptr) return info.name;
  const char* slash = std::strrchr(argv[0], '/');
  const char* base = slash != nullptr ? slash + 1 : argv[0];
  return std::strcmp(base, info.installedName) == 0 ? info.installedName : info.name;
}

RecorderSettings RecorderSettingsOf(const Options& options) {
  return RecorderSettings{options.tracePath, options.shotList, options.shotDir, options.dumpPath,
                          !options.headless};
}

// Every output file the command line names, looked at before the first is
// opened: a later one that cannot be written leaves the earlier as they were.
bool OutputsWritable(const Options& options, std::string& error) {
  const std::pair<const char*, const std::string*> outputs[] = {{"--trace", &options.tracePath},
                                                                {"--dump", &options.dumpPath},
                                                                {"--audio-out", &options.audioOutPath},
                                                                {"--video-out", &options.videoOutPath}};
  for (const auto& [option, path] : outputs) {
    std::string problem;
    if (path->empty() || OutputPathWritable(*path, problem)) continue;
    error = std::string("option ") + option + ": cannot write " + Printable(*path) + ": " + problem;
    return false;
  }
  return true;
}

}  // namespace

int RunProgram(int argc, char** argv, const ProgramInfo& info) {
  HostOptions = Options{};
  IgnoreWriteSignals();
  SetCommandName(CalledAs(argc, argv, info));
  std::string error;
  if (!ParseOptions(argc, argv, info, HostOptions, error)) {
    std::fprintf(stderr, "%s: %s\n", CommandName(), error.c_str());
    return kExitUsage;
  }
  if (HostOptions.help) {
    PrintUsage(info);
    return kExitNormal;
  }
  if (HostOptions.version) {
    PrintVersion(info);
    return kExitNormal;
  }
  if (info.beforeHost != nullptr) {
    int status = info.beforeHost(static_cast<int>(HostOptions.positional.size()),
                                 HostOptions.positional.data());
    if (status >= 0) return status;
  }
  ResetMachine();
  LimitMemory(HostOptions.memLimit);
  ShowFinalErrorsOnTextPage(!HostOptions.headless);
  // Everything the command line names is checked before any host exists.
  std::vector<ScriptEvent> events;
  if ((!HostOptions.keysPath.empty() && !LoadKeyScript(HostOptions.keysPath, events, error)) ||
      !OutputsWritable(HostOptions, error) || !StartRecorder(info, RecorderSettingsOf(HostOptions), error)) {
    std::fprintf(stderr, "%s: %s\n", CommandName(), error.c_str());
    return kExitUsage;
  }
  const int workAreaStatus = info.takeWorkAreas != nullptr ? info.takeWorkAreas() : -1;
  // Without its work areas the program ends before the display changes;
  // the headless host still records the run (its dump).
  if (workAreaStatus >= 0 && !HostOptions.headless) {
    CommitRecorder();
    return workAreaStatus;
  }
  // The host takes the parsed script; the recorder stays started.
  std::unique_ptr<Host> host = HostOptions.headless
                                   ? CreateHeadlessHost(info, std::move(events), error)
                                   : CreateDisplayHost(info, std::move(events), error);
  if (host == nullptr) {
    DropRecorder();
    std::fprintf(stderr, "%s: %s\n", CommandName(), error.c_str());
    // the headless host fails only on its WAV or video file
    return HostOptions.headless ? kExitUsage : kExitNoDisplay;
  }
  // Every output is open now: only here are existing ones emptied.
  CommitRecorder();
  ActiveHost = host.get();
  WatchInterrupt(true);
  int status;
  try {
    status = workAreaStatus >= 0 ? workAreaStatus : info.run();
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  (void)std::fflush(stdout);  // the terminal's text: a failure has nowhere to go
  RunProgramEndHooks();
  if (Machine.mode == kTextMode) PrintTextPage();
  try {
    status = host->Finish(status);
  } catch (const ProgramEnd&) {
    // closing the window while the final page is held ends nothing more
  }
  // A trace, dump or WAV that could not be written is never a success.
  status = StatusAfterOutputs(status);
  ActiveHost = nullptr;
  WatchInterrupt(false);
  return status;
}
