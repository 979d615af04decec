/*
 * Helpers that run a program in a scratch directory through the shell and parse what it leaves
 * behind. MakeTempDir hands out empty directories under one base per test process, and that base
 * is removed when the program exits. RunIn quotes every argument, sends standard input from
 * /dev/null and standard output and error to hidden files in the directory, then reads both back.
 * ReadTrace splits each line into name=value fields, and ReadDump takes the program's JSON dump
 * apart by searching for each key in turn.
 */
#include "tests/run_util.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {
// The tests' scratch area, removed when the test program ends.
struct ScratchArea {
  // The process id in the name keeps test programs that run at the same time out of one another's
  // files.
  fs::path base = fs::temp_directory_path() / ("valdoriel-tests-" + std::to_string(getpid()));
  ~ScratchArea() {
    std::error_code ignored;
    fs::remove_all(base, ignored);
  }
};
}  // namespace

std::string MakeTempDir(const std::string& tag) {
  // Both statics are built on the first call; the scratch area's destructor runs at exit. The
  // counter is shared by all tags, so "intro" and then "layout" give intro-1 and layout-2.
  static int counter = 0;
  static ScratchArea scratch;
  const fs::path& base = scratch.base;
  fs::path dir = base / (tag + "-" + std::to_string(++counter));
  // A directory left over with the same name is cleared, so the caller always starts empty.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

bool PrivateMountsWork() {
  // The probe runs once per process; it exits 0 only if both the namespace and the tmpfs mount
  // succeed.
  static const bool work = std::system("unshare -rm sh -c 'mount -t tmpfs tmpfs /mnt' >/dev/null 2>&1") == 0;
  return work;
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

namespace {
// A single quote becomes '\'' (close, escaped quote, reopen), so it's is passed as 'it'\''s' and
// reaches the program as one unchanged word.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}
}  // namespace

RunResult RunIn(const std::string& dir, const std::string& binary, const std::vector<std::string>& args) {
  std::string command = "cd " + Quote(dir) + " && " + Quote(binary);
  for (const auto& a : args) command += " " + Quote(a);
  command += " </dev/null >" + Quote(dir + "/.stdout") + " 2>" + Quote(dir + "/.stderr");
  // system returns a wait status; a child ended by a signal is reported as status -1.
  int raw = std::system(command.c_str());
  RunResult result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = ReadFile(dir + "/.stdout");
  result.err = ReadFile(dir + "/.stderr");
  return result;
}

std::vector<TraceLine> ReadTrace(const std::string& path) {
  std::vector<TraceLine> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    TraceLine fields;
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
      size_t eq = word.find('=');
      // Words without '=' are skipped, and a repeated name keeps its last value; an empty line
      // still adds an empty TraceLine.
      if (eq != std::string::npos) fields[word.substr(0, eq)] = word.substr(eq + 1);
    }
    lines.push_back(fields);
  }
  return lines;
}

long Field(const TraceLine& line, const std::string& name) {
  auto it = line.find(name);
  // A missing field throws here, and std::stol throws on a value that is not a number.
  if (it == line.end()) throw std::runtime_error("trace line has no field " + name);
  return std::stol(it->second);
}

namespace {

// Just enough JSON for our own dump: finds "key": and reads what follows.
size_t FindKey(const std::string& json, const std::string& key) {
  size_t at = json.find("\"" + key + "\":");
  if (at == std::string::npos) throw std::runtime_error("dump has no " + key);
  // The result points just past the colon: for "mode" that is the key's 4 characters plus two
  // quotes and the colon, 7 in all.
  return at + key.size() + 3;
}

std::string ReadString(const std::string& json, size_t& at) {
  // The search moves to the next quote, and a backslash keeps only the character after it. On
  // return at is past the closing quote, so repeated calls read successive strings.
  at = json.find('"', at) + 1;
  std::string s;
  while (json[at] != '"') {
    if (json[at] == '\\') ++at;
    s += json[at++];
  }
  ++at;
  return s;
}

long ReadNumber(const std::string& json, size_t at) { return std::strtol(json.c_str() + at, nullptr, 10); }

std::vector<unsigned char> DecodeBase64(const std::string& text) {
  std::vector<unsigned char> out;
  // Each character adds six bits; once eight or more are pending, the top eight are emitted, so
  // four characters give 24 bits and three bytes. Padding and any other characters are skipped.
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+') v = 62;
    else if (c == '/') v = 63;
    else continue;
    bits = (bits << 6) | static_cast<uint32_t>(v);
    if ((count += 6) >= 8) {
      count -= 8;
      out.push_back(static_cast<unsigned char>(bits >> count));
    }
  }
  return out;
}

}  // namespace

Dump ReadDump(const std::string& path) {
  std::string json = ReadFile(path);
  Dump dump;
  size_t at = FindKey(json, "mode");
  dump.mode = ReadString(json, at);
  dump.frames = ReadNumber(json, FindKey(json, "frames"));
  at = FindKey(json, "screen");
  dump.screen = DecodeBase64(ReadString(json, at));
  at = FindKey(json, "palette");
  for (int i = 0; i < 768; ++i) {
    // Each number is found by skipping to the next digit and then past its last digit, so commas,
    // spaces and brackets between numbers do not matter.
    at = json.find_first_of("0123456789", at);
    dump.palette.push_back(static_cast<int>(ReadNumber(json, at)));
    at = json.find_first_not_of("0123456789", at);
  }
  at = FindKey(json, "text");
  for (int i = 0; i < 25; ++i) dump.text.push_back(ReadString(json, at));
  at = FindKey(json, "attributes");
  for (int i = 0; i < 25; ++i) dump.attributes.push_back(ReadString(json, at));
  at = FindKey(json, "cursor");
  at = json.find_first_of("0123456789", at);
  dump.cursorRow = static_cast<int>(ReadNumber(json, at));
  // The cursor holds two numbers: the first is the row, and the first digits after the next comma
  // give the column.
  at = json.find_first_of("0123456789", json.find(',', at));
  dump.cursorColumn = static_cast<int>(ReadNumber(json, at));
  dump.keyboardBuffer = static_cast<int>(ReadNumber(json, FindKey(json, "keyboard_buffer")));
  dump.exitStatus = static_cast<int>(ReadNumber(json, FindKey(json, "exit_status")));
  return dump;
}
