/*
 * Reports the first output that cannot be written, once, on standard error, and makes a run that
 * would end with status 0 end with kOutputFailureStatus.
 */
#include "output_failure.h"

#include <cstdio>
#include <cstring>

#include "message_text.h"
#include "program.h"

namespace {

const char* ReportName = "program";
// Set by the first report and cleared only by ResetOutputFailures; while set, later failures print
// nothing.
bool Failed = false;

}  // namespace

void SetOutputReportName(const char* name) { ReportName = name; }

void ReportOutputFailure(const std::string& what, int error) {
  if (Failed) return;
  Failed = true;
  std::fprintf(stderr, "%s: cannot write %s%s%s; the run ends with status %d\n", ReportName,
               Printable(what).c_str(), error != 0 ? ": " : "", error != 0 ? std::strerror(error) : "",
               kOutputFailureStatus);
}

void FailOutput(const std::string& what, int error) {
  ReportOutputFailure(what, error);
  EndProgram(kOutputFailureStatus);
}

// Example: after a failure, status 0 becomes kOutputFailureStatus, while status 3 stays 3.
int StatusAfterOutputs(int status) { return Failed && status == 0 ? kOutputFailureStatus : status; }

void ResetOutputFailures() { Failed = false; }
