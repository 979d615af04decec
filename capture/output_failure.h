// The harness's outputs (--trace, --shot, --dump, --audio-out) that fail
// while a run goes on: one line, and the run ends with its own status.
#pragma once

#include <cstdio>
#include <string>

// Opens (or creates) an output file for writing without waiting and
// without touching what it holds: a named pipe that nobody reads fails at
// once instead of blocking the run before it starts, and an existing file
// is emptied only by EmptyOutputFile, once every output of the run is open.
// `created` names the file when this open made it (the target when the
// name is a link to a missing file), else is empty. On failure returns
// nullptr and says why in `problem`.
std::FILE* OpenOutputFile(const std::string& path, std::string& created, std::string& problem);
// Empties a regular file opened by OpenOutputFile before anything is
// written to it (a pipe or a device has nothing to empty). False with
// errno set when it cannot.
bool EmptyOutputFile(std::FILE* file);
// Closes an output of a run that does not start: the file `created` by
// OpenOutputFile goes again, an existing one stays as it was.
void DropOutputFile(std::FILE*& file, const std::string& created);
// Why opening an output without waiting failed, from open()'s errno: a
// named pipe without a reader gets words of its own.
std::string OutputOpenProblem(int error);


// Whether `path` could be opened for writing, found out without touching
// anything on disk: an existing file stays as it is, none is created. So
// every output of a command line is checked before the first is opened,
// and a refused command line changes nothing. On failure says why in
// `problem`.
bool OutputPathWritable(const std::string& path, std::string& problem);

// The name the line starts with ("reader").
void SetOutputReportName(const char* name);
// Says once on stderr that `what` (an option and its path) cannot be
// written, with `error` (an errno value, 0 when unknown). Later failures of
// the same run say nothing more.
void ReportOutputFailure(const std::string& what, int error);
// The same with the reason in words (what stands under a shot's name).
void ReportOutputFailure(const std::string& what, const std::string& reason);
// Reports, then ends the run at once with kExitOutputFailure.
[[noreturn]] void FailOutput(const std::string& what, int error);
[[noreturn]] void FailOutput(const std::string& what, const std::string& reason);
// The status a run ends with: `status`, or kExitOutputFailure when an
// output failed and the program itself ended with 0.
int StatusAfterOutputs(int status);
// Forgets earlier failures (a new run).
void ResetOutputFailures();
