// What a run of the reader leaves outside itself: the final page on
// standard output (in colour on a terminal, plain through a pipe or with
// NO_COLOR), a key script read from standard input, and the shots in the
// directory asked for, each the screen and palette of its frame.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/png_read.h"
#include "tests/run_util.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kLeaveKeys = "80 down Down\n+20 up Down\n+60 tap PageDown\n+60 tap Escape\n";

// Runs the reader headless in `dir` on a pseudo-terminal: standard output
// is the terminal, standard error goes to dir/.stderr.
RunResult RunOnTerminal(const std::string& dir, const std::vector<std::string>& args, bool noColour) {
  std::vector<std::string> argv = {READER_BINARY, "--headless"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  for (std::string& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  const std::string errPath = dir + "/.stderr";

  RunResult result;
  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid < 0) return result;
  if (pid == 0) {
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (chdir(dir.c_str()) != 0 || err < 0) _exit(126);
    dup2(err, 2);
    if (noColour) {
      setenv("NO_COLOR", "1", 1);
    } else {
      unsetenv("NO_COLOR");
    }
    execv(pointers[0], pointers.data());
    _exit(127);
  }
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(terminal, buffer, sizeof buffer);
    if (got <= 0) break;  // EIO once the program has closed the terminal
    result.out.append(buffer, static_cast<size_t>(got));
  }
  close(terminal);
  int raw = 0;
  waitpid(pid, &raw, 0);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.err = ReadFile(errPath);
  // The terminal turns each newline into a carriage return and a newline.
  std::string out;
  for (char c : result.out)
    if (c != '\r') out += c;
  result.out = out;
  return result;
}

// The ANSI foreground code of text colour k: the PC's bits are blue, green,
// red and bright; ANSI counts red, green, blue, and 90 for bright.
int AnsiColour(int k) { return (k & 8 ? 90 : 30) + ((k & 1) << 2 | (k & 2) | (k & 4) >> 2); }

// The characters of a UTF-8 string, one string each.
std::vector<std::string> Characters(const std::string& text) {
  std::vector<std::string> characters;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<uint8_t>(text[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    characters.push_back(text.substr(i, length));
    i += length;
  }
  return characters;
}

struct ShownCell {
  std::string character;
  int colour;  // the ANSI code in force, 0 after a reset or before any
};

// Standard output as rows of cells, following the colour escapes.
std::vector<std::vector<ShownCell>> ShownRows(const std::string& out) {
  std::vector<std::vector<ShownCell>> rows(1);
  int colour = 0;
  for (size_t i = 0; i < out.size();) {
    if (out.compare(i, 2, "\x1b[") == 0) {
      const size_t end = out.find('m', i);
      colour = std::atoi(out.substr(i + 2, end - i - 2).c_str());
      i = end + 1;
    } else if (out[i] == '\n') {
      rows.emplace_back();
      ++i;
    } else {
      const std::string character = Characters(out.substr(i, 4)).front();
      rows.back().push_back({character, colour});
      i += character.size();
    }
  }
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

std::string WithoutEscapes(const std::string& out) {
  std::string plain;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out.compare(i, 2, "\x1b[") == 0) {
      i = out.find('m', i);
    } else {
      plain += out[i];
    }
  }
  return plain;
}

bool BlankRow(const std::string& row) { return row.find_first_not_of(' ') == std::string::npos; }

// The end screen on a terminal: every non-blank row of the final page
// (blank rows between them kept), each character in its cell's colour, and
// every coloured row ends with a reset so the prompt comes out plain.
TEST(ReaderOutput, FinalPageOnATerminalIsInTheColoursOfItsCells) {
  const std::string dir = MakeTempDir("terminal");
  WriteFile(dir + "/keys", kLeaveKeys);
  const RunResult run = RunOnTerminal(dir, {"--keys", "keys", "--dump", "d.json"}, false);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const Dump dump = ReadDump(dir + "/d.json");
  ASSERT_EQ(dump.text.size(), 25u);

  size_t first = 0;
  size_t last = 24;
  while (first < 25 && BlankRow(dump.text[first])) ++first;
  while (last > first && BlankRow(dump.text[last])) --last;
  ASSERT_LT(first, 25u) << "the end screen left nothing on the page";

  const std::vector<std::vector<ShownCell>> shown = ShownRows(run.out);
  ASSERT_EQ(shown.size(), last - first + 1) << run.out;
  int coloured = 0;
  for (size_t r = 0; r < shown.size(); ++r) {
    const std::vector<std::string> page = Characters(dump.text[first + r]);
    const std::string& attributes = dump.attributes[first + r];
    ASSERT_LE(shown[r].size(), page.size());
    for (size_t column = 0; column < page.size(); ++column) {
      if (column >= shown[r].size()) {
        EXPECT_EQ(page[column], " ") << "row " << first + r << " column " << column << " left out";
        continue;
      }
      EXPECT_EQ(shown[r][column].character, page[column]) << "row " << first + r << " column " << column;
      if (page[column] == " ") continue;
      const int attribute = std::stoi(attributes.substr(2 * column, 2), nullptr, 16);
      EXPECT_EQ(shown[r][column].colour, AnsiColour(attribute & 15)) << "row " << first + r << " column " << column;
      ++coloured;
    }
  }
  EXPECT_GT(coloured, 300);
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find('\x1b') == std::string::npos) continue;
    EXPECT_EQ(line.substr(line.size() - 4), "\x1b[0m") << line;
  }
}

// Through a pipe, or on a terminal with NO_COLOR set, the same page comes
// out without a single escape.
TEST(ReaderOutput, FinalPageIsPlainThroughAPipeOrWithNoColor) {
  const std::string dir = MakeTempDir("plain");
  WriteFile(dir + "/keys", kLeaveKeys);
  const RunResult coloured = RunOnTerminal(dir, {"--keys", "keys"}, false);
  ASSERT_EQ(coloured.status, 0) << coloured.err;
  ASSERT_NE(coloured.out.find('\x1b'), std::string::npos);
  const std::string expected = WithoutEscapes(coloured.out);

  const RunResult noColour = RunOnTerminal(dir, {"--keys", "keys"}, true);
  EXPECT_EQ(noColour.status, 0) << noColour.err;
  EXPECT_EQ(noColour.out, expected);

  const RunResult piped = RunIn(dir, READER_BINARY, {"--headless", "--keys", "keys"});
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, expected);
}

// "--keys -" reads the script from standard input: the run is the one the
// same script gives from a file.
TEST(ReaderOutput, KeyScriptFromStandardInput) {
  const std::string dir = MakeTempDir("stdin-keys");
  WriteFile(dir + "/keys", kLeaveKeys);
  const RunResult fromFile =
      RunIn(dir, READER_BINARY, {"--headless", "--keys", "keys", "--trace", "file.trace", "--dump", "file.json"});
  ASSERT_EQ(fromFile.status, 0) << fromFile.err;

  const std::string command = "cd '" + dir + "' && cat keys | '" + READER_BINARY +
                              "' --headless --keys - --trace pipe.trace --dump pipe.json >pipe.out 2>pipe.err";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0) << ReadFile(dir + "/pipe.err");

  const std::vector<TraceLine> trace = ReadTrace(dir + "/pipe.trace");
  ASSERT_FALSE(trace.empty());
  long furthest = 0;
  for (const TraceLine& line : trace) furthest = std::max(furthest, Field(line, "TopLine"));
  EXPECT_GT(furthest, 0) << "the scripted keys did not scroll";
  EXPECT_EQ(ReadFile(dir + "/pipe.trace"), ReadFile(dir + "/file.trace"));
  EXPECT_EQ(ReadFile(dir + "/pipe.json"), ReadFile(dir + "/file.json"));
  EXPECT_EQ(ReadFile(dir + "/pipe.out"), fromFile.out);
}

std::set<std::string> Pngs(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".png") names.insert(entry.path().filename().string());
  return names;
}

// --shot-dir: the shots go there, named by program and frame, none into
// the current directory; a shot holds the frame's screen, its palette the
// DAC values widened to eight bits.
TEST(ReaderOutput, ShotsGoToTheShotDirectoryAndHoldTheScreen) {
  const std::string dir = MakeTempDir("shot-dir");
  fs::create_directory(dir + "/shots");
  const RunResult run = RunIn(dir, READER_BINARY,
                              {"--headless", "--max-frames", "150", "--shot", "1,150", "--shot-dir", "shots",
                               "--dump", "d.json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Pngs(dir), std::set<std::string>{});
  EXPECT_EQ(Pngs(dir + "/shots"), (std::set<std::string>{"reader-000001.png", "reader-000150.png"}));

  PngImage shot;
  std::string error;
  ASSERT_TRUE(ReadPng(dir + "/shots/reader-000150.png", shot, error)) << error;
  const Dump dump = ReadDump(dir + "/d.json");
  EXPECT_EQ(shot.width, 320);
  EXPECT_EQ(shot.height, 200);
  EXPECT_EQ(shot.colourType, 3);
  EXPECT_TRUE(shot.pixels == dump.screen) << "the shot is not the screen of frame 150";
  ASSERT_EQ(shot.palette.size(), 768u);
  for (size_t i = 0; i < 768; ++i) {
    const int c = dump.palette[i];
    ASSERT_EQ(shot.palette[i], (c << 2) | (c >> 4)) << "palette byte " << i;
  }
  PngImage firstShot;
  ASSERT_TRUE(ReadPng(dir + "/shots/reader-000001.png", firstShot, error)) << error;
  EXPECT_FALSE(firstShot.palette == shot.palette) << "frame 1 is still fading in";
}

}  // namespace
