#include "capture/output_failure.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "machine/exit_status.h"
#include "machine/message_text.h"
#include "machine/posix_io.h"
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

bool OutputPathWritable(const std::string& path, std::string& problem) {
  struct stat status{};
  if (stat(path.c_str(), &status) == 0) {
    // A named pipe is found out when it is opened: looking now would end
    // its reader's stream.
    if (S_ISDIR(status.st_mode)) problem = std::strerror(EISDIR);
    else if (!S_ISFIFO(status.st_mode) && access(path.c_str(), W_OK) != 0) problem = std::strerror(errno);
    return problem.empty();
  }
  if (errno != ENOENT) {
    problem = std::strerror(errno);
    return false;
  }
  // A new name: its directory must be there and take new files.
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  if (stat(dir.c_str(), &status) != 0) problem = std::strerror(errno);
  else if (!S_ISDIR(status.st_mode)) problem = std::strerror(ENOTDIR);
  else if (access(dir.c_str(), W_OK | X_OK) != 0) problem = std::strerror(errno);
  return problem.empty();
}

std::string OutputOpenProblem(int error) {
  return error == ENXIO ? "a named pipe that nobody reads" : std::strerror(error);
}

void SetOutputReportName(const char* name) { ReportName = name; }

void ReportOutputFailure(const std::string& what, int error) {
  ReportOutputFailure(what, error != 0 ? std::string(std::strerror(error)) : std::string());
}

void ReportOutputFailure(const std::string& what, const std::string& reason) {
  if (Failed) return;
  Failed = true;
  std::fprintf(stderr, "%s: cannot write %s%s%s; the run ends with status %d\n", ReportName,
               Printable(what).c_str(), reason.empty() ? "" : ": ", reason.c_str(), kExitOutputFailure);
}

void FailOutput(const std::string& what, int error) {
  ReportOutputFailure(what, error);
  EndProgram(kExitOutputFailure);
}

void FailOutput(const std::string& what, const std::string& reason) {
  ReportOutputFailure(what, reason);
  EndProgram(kExitOutputFailure);
}

int StatusAfterOutputs(int status) { return Failed && status == 0 ? kExitOutputFailure : status; }

void ResetOutputFailures() { Failed = false; }
