// Runs the real programs headless from tests and reads what they leave.
#pragma once

#include <map>
#include <string>
#include <vector>

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// A fresh empty directory under the test's temporary area.
std::string MakeTempDir(const std::string& tag);
void WriteFile(const std::string& path, const std::string& text);
std::string ReadFile(const std::string& path);
// Runs `binary` with `args` in `dir`, standard input from /dev/null.
RunResult RunIn(const std::string& dir, const std::string& binary, const std::vector<std::string>& args);
// Whether `unshare -rm` gives a test a mount namespace of its own, where
// it can mount a small tmpfs (a full disk, a read-only one).
bool PrivateMountsWork();

using TraceLine = std::map<std::string, std::string>;
std::vector<TraceLine> ReadTrace(const std::string& path);
long Field(const TraceLine& line, const std::string& name);

// The fields of a --dump file.
struct Dump {
  std::string mode;
  long frames = 0;
  std::vector<unsigned char> screen;      // 64000 bytes
  std::vector<int> palette;               // 768 values
  std::vector<std::string> text;          // 25 rows, UTF-8
  std::vector<std::string> attributes;    // 25 rows of 160 hex digits
  int cursorRow = -1;
  int cursorColumn = -1;
  int keyboardBuffer = -1;
  int exitStatus = -1;
};
Dump ReadDump(const std::string& path);
