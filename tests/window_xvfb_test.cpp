// Each program in a real window on a private X server (Xvfb with evilwm),
// with SDL's dummy audio driver: frames, real keys, the held end screen and
// how it ends, the window's own rules, and what the processor path maps.
// Every wait is for a condition (a trace line, a title, an exit); the time
// limits only stop a broken run. Skipped where Xvfb or xdotool is missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/child_process.h"
#include "tests/run_util.h"
#include "tests/windowed_test.h"
#include "tests/xvfb_display.h"

namespace {

constexpr double kLimit = 60;

struct Program {
  const char* name;
  const char* binary;
  const char* title;
};
void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }
const Program kPrograms[] = {{"reader", READER_BINARY, kReaderTitle},
                             {"promo", PROMO_BINARY, kPromoTitle}};

// The reader's window once its intro is over (80 frames in `trace`), given
// the focus so that the keys pressed next reach it; 0 if it never came.
unsigned long ReaderPastItsIntro(TestDisplay& display, const std::string& trace) {
  const unsigned long window = display.WaitForWindow(kReaderTitle, kLimit);
  if (window == 0 || WaitForFrames(trace, 80, kLimit).size() < 80) return 0;
  display.Focus(window);
  return window;
}

// The reader's end screen held in the window, a key script's Escape
// having ended the show.
std::string HoldTitle() { return std::string(kReaderTitle) + " - ended: press a key or close the window"; }

bool Running(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

class ProgramWindow : public Windowed, public ::testing::WithParamInterface<Program> {};

// Escape goes down at frame time 100: the program has presented frames in
// order, one trace line each, and leaves with status 0.
TEST_P(ProgramWindow, PresentsFramesInOrderAndLeavesOnEscape) {
  const Program program = GetParam();
  const std::string dir = MakeTempDir("escape");
  WriteFile(dir + "/escape.keys", "100 down Escape\n+20 up Escape\n");
  const Finished run = RunWith(
      dir, {program.binary, "--keys", "escape.keys", "--trace", "frames.trace", "--no-hold"},
      Environment({"SDL_AUDIODRIVER=dummy"}), kLimit);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<TraceLine> trace = ReadTrace(dir + "/frames.trace");
  ASSERT_GE(trace.size(), 30u) << "too few frames presented";
  for (size_t i = 0; i < trace.size(); ++i) ASSERT_EQ(Field(trace[i], "frame"), long(i + 1));
}

// The window's rules: its title names the program, it will not shrink
// below 320x240, and the processor path (Xvfb has no graphics card) maps
// no GL driver, so that the process stays small.
TEST_P(ProgramWindow, NamesItselfKeepsItsMinimumSizeAndMapsNoGl) {
  const Program program = GetParam();
  const std::string dir = MakeTempDir("window");
  const pid_t pid = StartIn(dir, {program.binary, "--trace", "frames.trace", "--scale", "2"},
                            Environment({"SDL_AUDIODRIVER=dummy"}));
  const unsigned long window = display_->WaitForWindow(program.title, kLimit);
  ASSERT_NE(window, 0u) << "no window called " << program.title;
  ASSERT_GE(WaitForFrames(dir + "/frames.trace", 10, kLimit).size(), 10u);
  int width = 0;
  int height = 0;
  display_->MinimumSize(window, width, height);
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);

  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  int lines = 0;
  while (std::getline(maps, line)) {
    ++lines;
    for (const char* library : {"libGL", "libEGL", "libGLX", "libLLVM", "_dri.so", "swrast", "libgallium"})
      EXPECT_EQ(line.find(library), std::string::npos) << line;
  }
  EXPECT_GT(lines, 10) << "could not read the process's maps";

  display_->Close(window);
  const Finished run = WaitFor(pid, dir, kLimit);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramWindow, ::testing::ValuesIn(kPrograms),
                         [](const auto& param) { return std::string(param.param.name); });

// Real key presses through the X server: F12 saves a screenshot and never
// reaches the program, a quick tap of Escape is seen and leaves.
TEST_F(Windowed, ReaderTakesRealKeys) {
  const std::string dir = MakeTempDir("keys");
  // A link planted under the first name and a named pipe under the second
  // are passed over: the picture goes under the third, nowhere else.
  std::filesystem::create_directory(dir + "/out");
  std::filesystem::create_symlink("out/x.png", dir + "/reader-screenshot-001.png");
  ASSERT_EQ(mkfifo((dir + "/reader-screenshot-002.png").c_str(), 0600), 0);
  const pid_t pid = StartIn(dir, {READER_BINARY, "--trace", "frames.trace", "--no-hold", "--mute"},
                            Environment());
  ASSERT_NE(ReaderPastItsIntro(*display_, dir + "/frames.trace"), 0u) << "no window, or its intro never ended";
  ASSERT_TRUE(display_->Keys("key", "F12"));
  const std::string shot = dir + "/reader-screenshot-003.png";
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(shot).size() >= 24; }, kLimit)) << "no screenshot";
  const std::string png = ReadFile(shot);
  // Width and height from the PNG header: 1600 x 1200.
  auto word = [&](size_t at) {
    return (unsigned(uint8_t(png[at])) << 24) | (unsigned(uint8_t(png[at + 1])) << 16) |
           (unsigned(uint8_t(png[at + 2])) << 8) | unsigned(uint8_t(png[at + 3]));
  };
  EXPECT_EQ(word(16), 1600u);
  EXPECT_EQ(word(20), 1200u);
  ASSERT_TRUE(display_->Keys("key", "Escape"));
  const Finished run = WaitFor(pid, dir, kLimit);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("reader: screenshot saved as reader-screenshot-003.png\n"), std::string::npos) << run.err;
  EXPECT_TRUE(std::filesystem::is_empty(dir + "/out"));
}

// F12 on a full disk (a private tmpfs of one page, filled before the run):
// one line saying why, and no empty or cut picture left behind.
TEST_F(Windowed, ScreenshotOnAFullDiskLeavesNothing) {
  if (std::system("unshare -rm sh -c 'mount -t tmpfs tmpfs /mnt' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "unshare -rm cannot mount here: no private tmpfs";
  const std::string dir = MakeTempDir("shot-full");
  std::filesystem::create_directory(dir + "/work");
  // The files left in the full directory are listed before it goes.
  const pid_t pid = StartIn(
      dir,
      {"unshare", "-rm", "sh", "-c",
       "mount -t tmpfs -o size=4k tmpfs work && cd work && (cat /dev/zero > filler 2>/dev/null; true) && "
       "\"$@\"; status=$?; ls > ../left.txt; exit $status",
       "sh", READER_BINARY, "--trace", "../frames.trace", "--no-hold", "--mute"},
      Environment());
  ASSERT_NE(ReaderPastItsIntro(*display_, dir + "/frames.trace"), 0u) << "no window, or its intro never ended";
  ASSERT_TRUE(display_->Keys("key", "F12"));
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(dir + "/.stderr").find("screenshot") != std::string::npos; }, kLimit));
  ASSERT_TRUE(display_->Keys("key", "Escape"));
  const Finished run = WaitFor(pid, dir, kLimit);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "reader: cannot write the screenshot reader-screenshot-001.png: No space left on device\n");
  EXPECT_EQ(ReadFile(dir + "/left.txt"), "filler\n");
}

// A key held while the window loses the focus is released at the port:
// the text stops scrolling though Down is still held on the keyboard.
TEST_F(Windowed, LosingTheFocusReleasesHeldKeys) {
  const std::string dir = MakeTempDir("focus");
  const std::string trace = dir + "/frames.trace";
  const pid_t pid = StartIn(dir, {READER_BINARY, "--trace", "frames.trace", "--mute"}, Environment());
  const unsigned long window = ReaderPastItsIntro(*display_, trace);
  ASSERT_NE(window, 0u) << "no window, or its intro never ended";
  ASSERT_TRUE(display_->Keys("keydown", "Down"));
  auto lastSpeed = [&] {
    const std::vector<TraceLine> lines = WaitForFrames(trace, 0, 0);
    return lines.empty() ? -1 : Field(lines.back(), "ScrollSpeed");
  };
  ASSERT_TRUE(WaitUntil([&] { return lastSpeed() == 7; }, kLimit)) << "Down does not scroll";
  display_->FocusOwnWindow();
  EXPECT_TRUE(WaitUntil([&] { return lastSpeed() == 0; }, kLimit)) << "the text still scrolls";
  display_->Keys("keyup", "Down");
  display_->Close(window);
  EXPECT_EQ(WaitFor(pid, dir, kLimit).status, 0);
}

TEST_F(Windowed, ReaderEndsWithStatus130OnInterrupt) {
  const std::string dir = MakeTempDir("interrupt");
  const pid_t pid = StartIn(dir, {READER_BINARY, "--trace", "frames.trace", "--mute"}, Environment());
  ASSERT_GE(WaitForFrames(dir + "/frames.trace", 10, kLimit).size(), 10u);
  kill(pid, SIGINT);
  EXPECT_EQ(WaitFor(pid, dir, kLimit).status, 130);
}

// The end screen stays in the window, its title saying how to end it,
// until something ends the hold: a key gives 0 and the page on standard
// output, a window manager's close 0 with nothing on standard error,
// Ctrl+C (in the terminal or in the window) 130.
struct HoldEnding {
  const char* name;
  int status;
};
void PrintTo(const HoldEnding& ending, std::ostream* out) { *out << ending.name; }

class HeldEndScreen : public Windowed, public ::testing::WithParamInterface<HoldEnding> {};

TEST_P(HeldEndScreen, EndsAsTheWayOfEndingSays) {
  const HoldEnding ending = GetParam();
  const std::string dir = MakeTempDir("hold");
  WriteFile(dir + "/escape.keys", "100 down Escape\n+20 up Escape\n");
  const pid_t pid = StartIn(dir, {READER_BINARY, "--keys", "escape.keys", "--mute"}, Environment());
  const unsigned long window = display_->WaitForWindow(HoldTitle(), kLimit);
  ASSERT_NE(window, 0u) << "the end screen is not held";
  EXPECT_TRUE(Running(pid));
  const std::string how = ending.name;
  if (how == "key") {
    display_->Focus(window);
    ASSERT_TRUE(display_->Keys("key", "space"));
  } else if (how == "close") {
    display_->Close(window);
  } else if (how == "interrupt") {
    kill(pid, SIGINT);
  } else {
    display_->Focus(window);
    ASSERT_TRUE(display_->Keys("key", "ctrl+c"));
  }
  const Finished run = WaitFor(pid, dir, kLimit);
  EXPECT_EQ(run.status, ending.status) << run.err;
  EXPECT_EQ(run.err, "") << "not a terminal: the hold says nothing on standard error";
  EXPECT_NE(run.out.find("Valdoriel"), std::string::npos) << "the end screen goes to standard output";
}

INSTANTIATE_TEST_SUITE_P(Endings, HeldEndScreen,
                         ::testing::Values(HoldEnding{"key", 0}, HoldEnding{"close", 0},
                                           HoldEnding{"interrupt", 130},
                                           HoldEnding{"ctrl_c", 130}),
                         [](const auto& param) { return std::string(param.param.name); });

// A file error in the form: its line goes on the text page as well as on
// stderr, and the window keeps that page until a key, so that a user who
// started the reader from a desktop reads it.
TEST_F(Windowed, ReaderHoldsAFileErrorOnTheTextPage) {
  const std::string dir = MakeTempDir("file-error");
  std::filesystem::create_directory(dir + "/QUILL.APL");  // the name is taken
  // A stays down well past the intro, however slowly the window starts:
  // the form opens at the first frame after the intro either way.
  std::string keys = "70 down A\n300 up A\n+10 type \"Quill\"\n+10 tap Enter\n";
  for (int row = 2; row <= 8; ++row) keys += "+10 type \"x\"\n+10 tap Enter\n";
  for (int row = 9; row <= 14; ++row) keys += "+10 tap Enter\n";
  keys += "+10 down N\n+10 up N\n";
  WriteFile(dir + "/form.keys", keys);
  const pid_t pid = StartIn(dir, {READER_BINARY, "--keys", "form.keys", "--mute", "--dump", "end.json"},
                            Environment());
  const unsigned long window = display_->WaitForWindow(HoldTitle(), kLimit);
  ASSERT_NE(window, 0u) << "the page with the error is not held";
  EXPECT_TRUE(Running(pid));
  display_->Focus(window);
  ASSERT_TRUE(display_->Keys("key", "space"));
  const Finished run = WaitFor(pid, dir, kLimit);
  EXPECT_EQ(run.status, 5) << run.err;
  const std::string line = "reader: cannot create QUILL.APL: the name is a directory (error 5)";
  EXPECT_EQ(run.err, line + "\n");
  EXPECT_EQ(run.out, line + "\n") << "the page's rows go to standard output";
  const Dump dump = ReadDump(dir + "/end.json");
  EXPECT_EQ(dump.mode, "3");
  ASSERT_EQ(dump.text.size(), 25u);
  EXPECT_EQ(dump.text[0], line + std::string(80 - line.size(), ' '));
  EXPECT_EQ(dump.cursorRow, 1);
  EXPECT_TRUE(std::filesystem::is_empty(dir + "/QUILL.APL"));
}

// Without heap for its work areas a program ends with 203 before any
// window appears, with a display or without one.
TEST_F(Windowed, TooLittleHeapEndsWith203BeforeTheWindow) {
  for (const Program& program : kPrograms) {
    const std::string dir = MakeTempDir("heap");
    const Finished run =
        RunWith(dir, {program.binary, "--mem-limit", "1000", "--mute"}, Environment(), kLimit);
    EXPECT_EQ(run.status, 203) << program.name;
    EXPECT_EQ(run.err.rfind("Runtime error 203 at ", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
  }
}

TEST(WindowWithoutDisplay, TooLittleHeapEndsWith203) {
  for (const Program& program : kPrograms) {
    const std::string dir = MakeTempDir("nodisplay-heap");
    const Finished run = RunWith(dir, {program.binary, "--mute", "--mem-limit", "1000"},
                                 {"-DISPLAY", "-WAYLAND_DISPLAY", "-SDL_VIDEODRIVER"}, kLimit);
    EXPECT_EQ(run.status, 203) << program.name;
    EXPECT_EQ(run.err.rfind("Runtime error 203 at ", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
  }
}

TEST(WindowWithoutDisplay, SaysSoInOneLineAndEndsWithStatus1) {
  const std::string dir = MakeTempDir("nodisplay");
  const Finished run = RunWith(dir, {READER_BINARY, "--mute"},
                               {"-DISPLAY", "-WAYLAND_DISPLAY", "-SDL_VIDEODRIVER"}, kLimit);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("--headless"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
}

// -h and --help print the same help, the promo's explaining "/#";
// --version prints the version; both end with 0 and open nothing.
TEST(CommandLine, HelpAndVersionAreTheSameForBothPrograms) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    const std::string dir = MakeTempDir("help");
    const RunResult shortHelp = RunIn(dir, program.binary, {"-h"});
    const RunResult longHelp = RunIn(dir, program.binary, {"--help"});
    EXPECT_EQ(shortHelp.status, 0);
    EXPECT_EQ(longHelp.status, 0);
    EXPECT_EQ(shortHelp.out, longHelp.out);
    EXPECT_NE(longHelp.out.find(program.title), std::string::npos) << longHelp.out;
    EXPECT_NE(longHelp.out.find("--version"), std::string::npos);
    EXPECT_EQ(longHelp.out.find("/#") != std::string::npos, std::string(program.name) == "promo");
    const RunResult version = RunIn(dir, program.binary, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.find(std::string(program.name) + " "), 0u) << version.out;
    EXPECT_EQ(std::count(version.out.begin(), version.out.end(), '\n'), 1) << version.out;
  }
}

// A whole application typed through the X server, every key a real key
// press: the window writes the same application file as the headless
// harness given the same keys. Before each step the test waits until the
// window shows the screen on which the harness, given the steps so far,
// waits for a key, so that no key is typed while the form empties the
// keyboard's buffer.
struct Step {
  bool text;          // typed text, else one key
  std::string value;  // the text, or the key by its key-script name
};

std::vector<Step> ApplicationSteps() {
  std::vector<Step> steps = {{false, "A"}};
  // Every printable key of the main block, shifted and not, in the answers.
  const char* answers[] = {"Quill",      "Mira Holt",  "03-04-79", "12 Lantern Row",
                           "4471",       "Brackwater", "Nowhere",  "+99-21-5550199",
                           "",           "quill@valdoriel.invalid", "P133, 16 MB",
                           "`~!#$%^&*()_=[]{}\\|;:'\"",  ",<.>/?QWERTYUIOPASDFGHJKLZXCVBNM",
                           "qwertyuiopasdfghjklzxcvbnm 1234567890"};
  for (const char* answer : answers) {
    if (*answer != '\0') steps.push_back({true, answer});
    steps.push_back({false, "Enter"});
  }
  // A board, no role, the board's questions, then out of the form.
  steps.insert(steps.end(), {{false, "Y"}, {false, "Enter"}});
  for (const char* answer : {"The Lantern", "+99-21-5550100", "2", "40", "2 GB", "28k8", "HomeBrew BBS", ""}) {
    if (*answer != '\0') steps.push_back({true, answer});
    steps.push_back({false, "Enter"});
  }
  steps.push_back({false, "Escape"});
  return steps;
}

// The first `count` steps as a key script, ten frames apart.
std::string ScriptOf(const std::vector<Step>& steps, size_t count) {
  std::string script;
  long time = 70;  // after the intro
  for (size_t i = 0; i < count; ++i) {
    const Step& step = steps[i];
    if (step.text) {
      std::string quoted;
      for (char c : step.value) quoted += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
      script += std::to_string(time) + " type \"" + quoted + "\"\n";
      time += static_cast<long>(step.value.size()) + 10;
    } else {
      script += std::to_string(time) + " tap " + step.value + "\n";
      time += 10;
    }
  }
  return script;
}

// The screen's checksum in a trace line; empty in a line still being written.
std::string ScreenOf(const TraceLine& line) {
  const auto screen = line.find("screen");
  return screen == line.end() ? "" : screen->second;
}

std::string XdotoolKey(const std::string& name) {
  if (name == "Enter") return "Return";
  if (name.size() == 1) return std::string(1, static_cast<char>(std::tolower(name[0])));
  return name;
}

TEST_F(Windowed, FormTypedInTheWindowWritesWhatTheHarnessWrites) {
  const std::vector<Step> steps = ApplicationSteps();
  const std::string dir = MakeTempDir("window-form");
  // The harness: the whole application, and for each step the screen on
  // which the program then waits for the next key.
  const std::string harness = dir + "/harness";
  std::filesystem::create_directory(harness);
  WriteFile(harness + "/all.keys", ScriptOf(steps, steps.size()));
  const Finished whole =
      RunWith(harness, {READER_BINARY, "--headless", "--mute", "--keys", "all.keys", "--max-frames", "20000"},
              {}, kLimit);
  ASSERT_EQ(whole.status, 0) << whole.err;
  const std::string expected = ReadFile(harness + "/QUILL.APL");
  ASSERT_FALSE(expected.empty());
  std::vector<std::string> waitScreens;  // after each step; empty once the form is over
  bool endsItself = false;               // the last key also ends the reader
  for (size_t count = 1; count <= steps.size(); ++count) {
    const std::string prefix = harness + "/" + std::to_string(count);
    std::filesystem::create_directory(prefix);
    WriteFile(prefix + "/keys", ScriptOf(steps, count));
    const Finished run = RunWith(prefix, {READER_BINARY, "--headless", "--mute", "--keys", "keys", "--trace", "t"},
                                 {}, kLimit);
    const std::vector<TraceLine> trace = ReadTrace(prefix + "/t");
    // The run ends as the program waits for input (or, the last Escape
    // still down when the form is left, with the reader's own end); the
    // form is over once the whole application is in the file.
    ASSERT_TRUE(run.status == 3 || (count == steps.size() && run.status == 0))
        << "after " << count << " steps: " << run.err;
    const bool formOver = ReadFile(prefix + "/QUILL.APL") == expected;
    endsItself = run.status == 0;
    waitScreens.push_back(!formOver && !trace.empty() ? ScreenOf(trace.back()) : "");
  }

  const std::string window = dir + "/window";
  std::filesystem::create_directory(window);
  const pid_t pid = StartIn(window, {READER_BINARY, "--trace", "frames.trace", "--no-hold", "--mute"}, Environment());
  const unsigned long id = display_->WaitForWindow(kReaderTitle, kLimit);
  ASSERT_NE(id, 0u);
  ASSERT_GE(WaitForFrames(window + "/frames.trace", 80, kLimit).size(), 80u);  // the intro is over
  display_->Focus(id);
  // xdotool types the text as it stands, spaces included.
  auto type = [&](const std::string& text) {
    return RunWith(MakeTempDir("xdotool"), {"xdotool", "type", "--delay", "60", text},
                   {"DISPLAY=" + display_->Name()}, kLimit)
               .status == 0;
  };
  size_t seen = 0;  // trace lines already matched
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    SCOPED_TRACE("step " + std::to_string(i) + ": " + step.value);
    ASSERT_TRUE(step.text ? type(step.value) : display_->Keys("key", XdotoolKey(step.value)));
    const std::string& screen = waitScreens[i];
    if (screen.empty()) {
      // The form is over: the file is written and closed.
      ASSERT_TRUE(WaitUntil([&] { return ReadFile(window + "/QUILL.APL") == expected; }, kLimit));
      continue;
    }
    ASSERT_TRUE(WaitUntil(
        [&] {
          const std::vector<TraceLine> trace = ReadTrace(window + "/frames.trace");
          for (size_t at = seen; at < trace.size(); ++at) {
            if (ScreenOf(trace[at]) == screen) {
              seen = at + 1;
              return true;
            }
          }
          return false;
        },
        kLimit))
        << "the window never showed the screen " << screen << " on which the harness waits";
  }
  if (!endsItself) {
    ASSERT_TRUE(display_->Keys("key", "Escape"));
  }
  const Finished run = WaitFor(pid, window, kLimit);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(window + "/QUILL.APL"), expected);
}

}  // namespace
