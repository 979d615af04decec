// Starting the programs the way the windowed, host-fault and long-run tests
// need it:
// with a changed environment, in the background, and with the peak
// resident size of the process when it ends.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/run_util.h"

struct Finished {
  int status = -1;       // exit status, or -1 when killed or timed out
  long peakRssKb = 0;    // the process's own peak resident size
  double seconds = 0;
  std::string out;
  std::string err;
};

// Starts `argv` in `dir`, standard input from /dev/null, standard output and
// error into dir/.stdout and dir/.stderr. `environment` holds "NAME=value"
// to set and "-NAME" to remove.
pid_t StartIn(const std::string& dir, const std::vector<std::string>& argv,
              const std::vector<std::string>& environment);
// Waits for a process started by StartIn; after `timeoutSeconds` kills it.
Finished WaitFor(pid_t pid, const std::string& dir, double timeoutSeconds);
Finished RunWith(const std::string& dir, const std::vector<std::string>& argv,
                 const std::vector<std::string>& environment, double timeoutSeconds);

// Whether `program` is found on PATH.
bool OnPath(const std::string& program);
// Sleeps, in seconds.
void Pause(double seconds);

// Waits until `condition` holds, looking every 20 ms; false after `seconds`
// (the limit only stops a broken run, the test waits for the condition).
bool WaitUntil(const std::function<bool()>& condition, double seconds);
// Waits until the trace being written has at least `frames` complete
// lines; returns them.
std::vector<TraceLine> WaitForFrames(const std::string& path, size_t frames, double seconds);
