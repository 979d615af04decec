/*
 * Opens, empties, drops and checks the run's output files, and reports the first output failure of
 * a run. Files are opened with O_NONBLOCK, so a named pipe without a reader fails at once with
 * ENXIO; the descriptor is then switched back to blocking writes. The intended order is
 * OutputPathWritable for every path, then OpenOutputFile for each, then EmptyOutputFile once all
 * are open, or DropOutputFile if the run does not start. The Failed flag is shared by
 * ReportOutputFailure, StatusAfterOutputs and ResetOutputFailures: only the first failure prints a
 * line, and a program status of 0 then becomes kExitOutputFailure.
 */
#include "capture/output_failure.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "machine/exit_status.h"
#include "machine/message_text.h"
#include "machine/posix_io.h"
#include "machine/program.h"

namespace {

const char* ReportName = "program";
// Set by the first report of a run and cleared only by ResetOutputFailures.
bool Failed = false;

}  // namespace

namespace {

// Retries an open interrupted by a signal; the 0666 mode matters only when O_CREAT is given, and
// the umask still applies.
int OpenRetrying(const char* path, int flags) {
  int fd;
  do {
    fd = open(path, flags, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

std::FILE* OpenOutputFile(const std::string& path, std::string& created, std::string& problem) {
  constexpr int kFlags = O_WRONLY | O_NONBLOCK | O_CLOEXEC;
  created.clear();
  int fd = OpenRetrying(path.c_str(), kFlags);
  if (fd < 0 && errno == ENOENT) {
    // O_EXCL makes sure `created` names only a file that this call made.
    fd = OpenRetrying(path.c_str(), kFlags | O_CREAT | O_EXCL);
    if (fd >= 0) created = path;
    // A link to a missing file is followed, as the name is by every other
    // open: the file made is the link's target.
    if (fd < 0 && errno == EEXIST) {
      // O_CREAT|O_EXCL also fails with EEXIST when the name is a symbolic link. Opening without
      // O_EXCL follows the link, and realpath names the target, so DropOutputFile removes the
      // target and not the link.
      fd = OpenRetrying(path.c_str(), kFlags | O_CREAT);
      char* target = fd >= 0 ? realpath(path.c_str(), nullptr) : nullptr;
      if (target != nullptr) created = target;
      std::free(target);
    }
  }
  if (fd < 0) {
    problem = OutputOpenProblem(errno);
    return nullptr;
  }
  // Writes wait as usual once the file is open.
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  // If fdopen fails, the descriptor is closed and a file this call created is removed, so a failed
  // open leaves nothing behind.
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    problem = std::strerror(errno);
    close(fd);
    if (!created.empty()) unlink(created.c_str());
  }
  return file;
}

bool EmptyOutputFile(std::FILE* file) {
  struct stat status{};
  const int fd = fileno(file);
  if (fstat(fd, &status) != 0) return false;
  // A pipe, a device or an already empty file is left alone and counts as success.
  if (!S_ISREG(status.st_mode) || status.st_size == 0) return true;
  int result;
  do {
    result = ftruncate(fd, 0);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

void DropOutputFile(std::FILE*& file, const std::string& created) {
  if (file == nullptr) return;
  (void)std::fclose(file);  // nothing was written to it
  file = nullptr;
  if (!created.empty()) unlink(created.c_str());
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
  // For "shots/a.png" the directory is "shots", for "/a" it is "/", and for "a" it is ".".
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
  // An error of 0 gives an empty reason, so the line ends after the name without ": ".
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

// With Failed set, 0 becomes kExitOutputFailure; any nonzero status, such as 3, is kept.
int StatusAfterOutputs(int status) { return Failed && status == 0 ? kExitOutputFailure : status; }

void ResetOutputFailures() { Failed = false; }
