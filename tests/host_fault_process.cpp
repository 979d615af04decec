/*
 * Starts a program in a directory with its standard output and error sent to files there, then
 * waits for it under a time limit and collects its status, peak memory and output. StartIn only
 * forks and execs. WaitFor must be given the same directory so that it reads the `.stdout` and
 * `.stderr` files StartIn created, and it reaps the child, so call it once per pid. RunWith chains
 * the two.
 */
#include "tests/host_fault_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "tests/run_util.h"

// Each `environment` entry is either "NAME=value", which replaces or adds a variable, or "-NAME",
// which only removes it; for example "-WAYLAND_DISPLAY" drops that variable from the copy of ours.
pid_t StartIn(const std::string& dir, const std::vector<std::string>& argv,
              const std::vector<std::string>& environment) {
  const std::string out = dir + "/.stdout";
  const std::string err = dir + "/.stderr";
  // Both pointer arrays are built before fork, so the child does no allocation.
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // The child's environment: ours, changed as asked.
  auto nameOf = [](const std::string& entry) {
    const std::string bare = entry[0] == '-' ? entry.substr(1) : entry;
    return bare.substr(0, bare.find('='));
  };
  std::vector<std::string> entries;
  for (char** e = environ; *e != nullptr; ++e) {
    bool changed = false;
    // nameOf strips a leading '-', so a removal matches the variable just as a replacement does.
    for (const std::string& change : environment) changed = changed || nameOf(change) == nameOf(*e);
    if (!changed) entries.emplace_back(*e);
  }
  for (const std::string& change : environment)
    if (change[0] != '-') entries.push_back(change);
  std::vector<char*> envp;
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);

  const pid_t pid = fork();
  // On fork failure the parent gets -1 back as the pid.
  if (pid != 0) return pid;
  // The child: only calls that are safe after fork from here on.
  const int in = open("/dev/null", O_RDONLY);
  // Status 126 means the directory or a file could not be opened; 127 means exec failed.
  if (chdir(dir.c_str()) != 0 || in < 0) _exit(126);
  const int outFile = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (outFile < 0 || errFile < 0) _exit(126);
  dup2(in, 0);
  dup2(outFile, 1);
  dup2(errFile, 2);
  execvpe(args[0], args.data(), envp.data());
  _exit(127);
}

Finished WaitFor(pid_t pid, const std::string& dir, double timeoutSeconds) {
  Finished finished;
  const auto start = std::chrono::steady_clock::now();
  int raw = 0;
  rusage usage{};
  for (;;) {
    // The poll runs without blocking every 5 ms so that the timeout can be checked.
    const pid_t done = wait4(pid, &raw, WNOHANG, &usage);
    finished.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (done == pid) break;
    // On a wait error the result keeps its defaults and no output is read.
    if (done < 0) return finished;
    if (finished.seconds > timeoutSeconds) {
      kill(pid, SIGKILL);
      // The blocking wait reaps the killed child; its output files are not read.
      wait4(pid, &raw, 0, &usage);
      finished.err = "timed out after " + std::to_string(timeoutSeconds) + " s\n";
      return finished;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A child killed by a signal reports status -1.
  finished.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  finished.peakRssKb = usage.ru_maxrss;
  finished.out = ReadFile(dir + "/.stdout");
  finished.err = ReadFile(dir + "/.stderr");
  return finished;
}

Finished RunWith(const std::string& dir, const std::vector<std::string>& argv,
                 const std::vector<std::string>& environment, double timeoutSeconds) {
  return WaitFor(StartIn(dir, argv, environment), dir, timeoutSeconds);
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

void Pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }
