// The reader from start to exit, headless.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "tests/run_util.h"

namespace {

RunResult Reader(const std::string& dir, std::vector<std::string> args) {
  args.insert(args.begin(), "--headless");
  return RunIn(dir, READER_BINARY, args);
}

}  // namespace

TEST(ReaderRun, IntroFadesInOver64FramesWithThePulse) {
  std::string dir = MakeTempDir("intro");
  // frame n of the intro shows the palette at factor n - 1
  for (int frame : {1, 10, 64}) {
    std::string dump = dir + "/d" + std::to_string(frame) + ".json";
    RunResult r = Reader(dir, {"--max-frames", std::to_string(frame), "--dump", dump, "--trace", "t.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    Dump d = ReadDump(dump);
    int factor = frame - 1;
    EXPECT_EQ(d.mode, "13h");
    EXPECT_EQ(d.palette[255 * 3], 63 * factor / 64) << frame;
    EXPECT_EQ(d.palette[243 * 3 + 1], 42 * factor / 64) << frame;  // text colour 3
    EXPECT_EQ(d.palette[100 * 3 + 1], 35 * factor / 64) << frame;  // fire: (63, 35, 0)
  }
  auto trace = ReadTrace(dir + "/t.txt");
  ASSERT_EQ(trace.size(), 64u);
  const int pulse[] = {1, 2, 3, 4, 5, 4, 3, 2, 1, 0, 1, 2};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Field(trace[i], "LogoInset"), pulse[i]) << i;
  EXPECT_EQ(Field(trace[63], "LogoInset"), 4);
  EXPECT_EQ(Field(trace[63], "LogoInsetStep"), 1);
  // the fire burns one step on every third frame from the first
  for (int i = 0; i < 64; ++i) EXPECT_EQ(Field(trace[i], "FireTick"), (i + 1) % 3) << i;
}

// The frame's layout is the compose tests' business; here the running
// program fills it: the logo in its buffer, the fire burning, the figure.
TEST(ReaderRun, RunningFrameShowsLogoFireAndFigure) {
  std::string dir = MakeTempDir("layout");
  RunResult r = Reader(dir, {"--max-frames", "200", "--dump", "d.json"});
  ASSERT_EQ(r.status, 0) << r.err;
  Dump d = ReadDump(dir + "/d.json");
  auto at = [&](int x, int y) { return d.screen.at(static_cast<size_t>(y * 320 + x)); };
  // the logo: bright lettering in the top rows
  int logo = 0;
  for (int y = 7; y < 50; ++y)
    for (int x = 0; x < 320; ++x) logo += at(x, y) > 150 && at(x, y) < 240;
  EXPECT_GT(logo, 1000);
  // the fire burns below the text
  int fire = 0;
  for (int y = 150; y < 191; ++y)
    for (int x = 0; x < 320; ++x) fire += at(x, y) > 0 && at(x, y) < 240;
  EXPECT_GT(fire, 2000);
  // "0%": the figure's "0" in white, the "%" in colour 3 at columns 314 to 317
  int white = 0, cyan = 0;
  for (int y = 193; y <= 198; ++y) {
    for (int x = 310; x <= 313; ++x) white += at(x, y) == 255;
    for (int x = 314; x <= 317; ++x) cyan += at(x, y) == 243;
  }
  EXPECT_GT(white, 4);
  EXPECT_GT(cyan, 4);
}

TEST(ReaderRun, EscapeDuringTheIntroWaitsForTheMainLoop) {
  std::string dir = MakeTempDir("escape");
  WriteFile(dir + "/k.txt", "10 down Escape\n");
  RunResult r = Reader(dir, {"--keys", "k.txt", "--trace", "t.txt", "--dump", "d.json"});
  ASSERT_EQ(r.status, 0) << r.err;
  // 64 intro frames, the first main-loop frame, then the 129 outro frames
  EXPECT_EQ(ReadTrace(dir + "/t.txt").size(), 64u + 1u + 129u);
  Dump d = ReadDump(dir + "/d.json");
  EXPECT_EQ(d.mode, "3");
  EXPECT_EQ(d.keyboardBuffer, 0);
  EXPECT_EQ(d.exitStatus, 0);
}

TEST(ReaderRun, OutOfMemoryEndsWith203BeforeTheDisplayChanges) {
  std::string dir = MakeTempDir("heap");
  for (const char* limit : {"1000", "64000", "120000"}) {
    RunResult r = Reader(dir, {"--mem-limit", limit, "--dump", "d.json", "--trace", "t.txt"});
    EXPECT_EQ(r.status, 203) << limit;
    EXPECT_EQ(r.err.rfind("Runtime error 203 at ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    Dump d = ReadDump(dir + "/d.json");
    EXPECT_EQ(d.mode, "3");
    EXPECT_EQ(d.frames, 0);
    EXPECT_EQ(d.exitStatus, 203);
  }
  RunResult enough = Reader(dir, {"--mem-limit", "121600", "--max-frames", "2"});
  EXPECT_EQ(enough.status, 0) << enough.err;
}

TEST(ReaderRun, SameScriptGivesIdenticalTracesShotsAndDumps) {
  std::string keys = "70 down Down\n80 up Down\n100 tap PageDown\n150 tap End\n";
  std::string outputs[2];
  for (int run = 0; run < 2; ++run) {
    std::string dir = MakeTempDir("same");
    WriteFile(dir + "/k.txt", keys);
    RunResult r = Reader(dir, {"--keys", "k.txt", "--trace", "t.txt", "--shot", "1,64,120,200",
                               "--max-frames", "220", "--dump", "d.json"});
    ASSERT_EQ(r.status, 0) << r.err;
    outputs[run] = ReadFile(dir + "/t.txt") + ReadFile(dir + "/d.json");
    for (const char* shot : {"reader-000001.png", "reader-000064.png", "reader-000120.png", "reader-000200.png"})
      outputs[run] += ReadFile(dir + "/" + shot);
  }
  EXPECT_GT(outputs[0].size(), 100000u);
  EXPECT_EQ(outputs[0], outputs[1]);
}

TEST(ReaderRun, UsageErrorsComeBeforeAnythingRuns) {
  std::string dir = MakeTempDir("usage");
  WriteFile(dir + "/bad.txt", "10 tap Escape\n12 squeeze A\n");
  const struct {
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      {{"--keys", "bad.txt"}, "line 2"},
      {{"--keys", "missing.txt"}, "missing.txt"},
      {{"--frobnicate"}, "--frobnicate"},
      {{"--shot", "x"}, "--shot"},
      {{"--max-frames"}, "--max-frames"},
  };
  for (const auto& c : cases) {
    RunResult r = Reader(dir, c.args);
    EXPECT_EQ(r.status, 2) << c.expected;
    EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
}

TEST(ReaderRun, ScriptUsedUpWhileWaitingIsStatus3) {
  // the form waits for keys that never come
  std::string dir = MakeTempDir("used-up");
  WriteFile(dir + "/k.txt", "70 tap A\n");
  RunResult r = Reader(dir, {"--keys", "k.txt"});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("frame"), std::string::npos) << r.err;
}

// Every option the help lists is one the program takes, with a value of
// the kind the help names: a placeholder (FILE, N, ...) or a choice
// ("a|b|c"), each of whose alternatives is tried.
TEST(ReaderRun, EveryOptionTheHelpListsIsTaken) {
  std::string dir = MakeTempDir("help");
  WriteFile(dir + "/k.txt", "5 tap Down\n");
  RunResult help = RunIn(dir, READER_BINARY, {"--help"});
  ASSERT_EQ(help.status, 0);
  const std::map<std::string, std::string> values = {
      {"FILE", "out"}, {"N", "1"}, {"LIST", "1"}, {"DIR", "."}, {"BYTES", "200000"},
      {"VIDEO", "out.mkv"}, {"WxH", "320x200"}};
  std::istringstream lines(help.out);
  std::string line;
  int options = 0;
  while (std::getline(lines, line)) {
    const size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || line.compare(start, 2, "--") != 0) continue;
    ++options;
    // "  --option VALUE   description": the value ends at the wide gap.
    const size_t end = line.find("  ", start);
    std::istringstream head(line.substr(start, end - start));
    std::string option, value;
    head >> option >> value;
    std::vector<std::string> tries;
    if (option == "--keys") {
      tries.push_back("k.txt");
    } else if (value.find('|') != std::string::npos) {
      std::istringstream choices(value);
      for (std::string choice; std::getline(choices, choice, '|');) tries.push_back(choice);
    } else if (!value.empty()) {
      ASSERT_EQ(values.count(value), 1u) << "a placeholder this test does not know: " << line;
      tries.push_back(values.at(value));
    } else {
      tries.push_back("");
    }
    for (const std::string& tried : tries) {
      std::vector<std::string> args = {"--headless", "--max-frames", "1", option};
      if (!tried.empty()) args.push_back(tried);
      RunResult r = RunIn(dir, READER_BINARY, args);
      EXPECT_EQ(r.status, 0) << line << " (" << tried << ")\n" << r.err;
    }
  }
  EXPECT_GE(options, 16);
}

TEST(ReaderRun, TextOptionPrintsTheInfoTextWithoutTheShow) {
  std::string dir = MakeTempDir("text");
  RunResult r = RunIn(dir, READER_BINARY, {"--text"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.err.empty()) << r.err;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 208);
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);  // not a terminal: no colours
  EXPECT_NE(r.out.find("Who Are We ?"), std::string::npos);
  EXPECT_NE(r.out.find("\xe2\x94\x8c\xe2\x94\x80"), std::string::npos);  // the frames' corners as UTF-8
}
