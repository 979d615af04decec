#include "capture/output_failure.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "machine/exit_status.h"
#include "machine/message_text.h"
#include "machine/program.h"

namespace {

const char* ReportName = "program";
bool Failed = false;

}  // namespace

std::FILE* OpenOutputFile(const std::string& path, std::string& problem) {
  int fd;
  do {
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    problem = OutputOpenProblem(errno);
    return nullptr;
  }
  // Writes wait as usual once the file is open.
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    problem = std::strerror(errno);
    close(fd);
  }
  return file;
}

std::string OutputOpenProblem(int error) {
  return error == ENXIO ? "a named pipe that nobody reads" : std::strerror(error);
}

void SetOutputReportName(const char* name) { ReportName = name; }

void ReportOutputFailure(const std::string& what, int error) {
  if (Failed) return;
  Failed = true;
  std::fprintf(stderr, "%s: cannot write %s%s%s; the run ends with status %d\n", ReportName,
               Printable(what).c_str(), error != 0 ? ": " : "", error != 0 ? std::strerror(error) : "",
               kExitOutputFailure);
}

void FailOutput(const std::string& what, int error) {
  ReportOutputFailure(what, error);
  EndProgram(kExitOutputFailure);
}

int StatusAfterOutputs(int status) { return Failed && status == 0 ? kExitOutputFailure : status; }

void ResetOutputFailures() { Failed = false; }
