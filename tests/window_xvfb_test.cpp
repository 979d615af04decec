// Each program in a real window on a virtual X server (Xvfb), with SDL's
// dummy audio driver: it presents frames at its pace and leaves on Escape.
// Skipped where Xvfb (or, for real key presses, xdotool) is not installed.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/run_util.h"

#ifdef WITH_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

std::string FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

int LineCount(const std::string& path) {
  const std::string text = ReadFile(path);
  int lines = 0;
  for (char c : text) lines += c == '\n' ? 1 : 0;
  return lines;
}

// The last complete line of a trace that is still being written.
TraceLine LastTraceLine(const std::string& path) {
  std::string text = ReadFile(path);
  const size_t end = text.rfind('\n');
  if (end == std::string::npos) return {};
  const size_t start = end == 0 ? std::string::npos : text.rfind('\n', end - 1);
  const size_t first = start == std::string::npos ? 0 : start + 1;
  const std::string dir = MakeTempDir("trace");
  WriteFile(dir + "/last", text.substr(first, end - first));
  const std::vector<TraceLine> lines = ReadTrace(dir + "/last");
  return lines.empty() ? TraceLine{} : lines.back();
}

// A child process started in `dir` with its output in dir/.stdout and
// dir/.stderr (or nowhere when `quiet`).
pid_t Start(const std::string& dir, const std::vector<std::string>& argv,
            const std::vector<std::string>& environment, bool quiet = false) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (chdir(dir.c_str()) != 0) _exit(126);
  if (!freopen("/dev/null", "r", stdin) || !freopen(quiet ? "/dev/null" : ".stdout", "w", stdout) ||
      !freopen(quiet ? "/dev/null" : ".stderr", "w", stderr))
    _exit(126);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("SDL_RENDER_DRIVER");
  for (const std::string& setting : environment) {
    const size_t eq = setting.find('=');
    if (eq == std::string::npos)
      unsetenv(setting.c_str());
    else
      setenv(setting.substr(0, eq).c_str(), setting.substr(eq + 1).c_str(), 1);
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

// The exit status, or -1 if the process had to be killed after `seconds`.
int WaitFor(pid_t pid, double seconds) {
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    int raw = 0;
    if (waitpid(pid, &raw, WNOHANG) == pid) return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &raw, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Waits until `path` has at least `lines` lines; false after `seconds`.
bool WaitForLines(const std::string& path, int lines, double seconds) {
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  while (LineCount(path) < lines) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string xvfb = FindInPath("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    // Xvfb picks a free display itself and names it on the pipe once ready.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    server_ = fork();
    if (server_ == 0) {
      close(fds[0]);
      if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
      const std::string fd = std::to_string(fds[1]);
      execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
            "-nolisten", "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline && poll(&ready, 1, 200) >= 0) {
      char c;
      if ((ready.revents & (POLLIN | POLLHUP)) == 0) continue;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    display_ = "DISPLAY=:" + number;
    dir_ = MakeTempDir("window");
  }

  void TearDown() override {
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
  }

  pid_t Run(const std::string& program, std::vector<std::string> args,
            std::vector<std::string> environment = {}) {
    args.insert(args.begin(), program);
    environment.push_back(display_);
    environment.push_back("SDL_AUDIODRIVER=dummy");
    // Under the leak checker: SDL's D-Bus connection is the system
    // library's to keep until exit.
    WriteFile(dir_ + "/lsan.supp", "leak:libdbus-1.so\n");
    environment.push_back("LSAN_OPTIONS=suppressions=" + dir_ + "/lsan.supp:print_suppressions=0");
    return Start(dir_, args, environment);
  }

  int Xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {xdotool_};
    argv.insert(argv.end(), args.begin(), args.end());
    return WaitFor(Start(dir_, argv, {display_}, true), 20);
  }

  pid_t server_ = -1;
  std::string display_;
  std::string dir_;
  std::string xdotool_;
};

#ifdef WITH_X11
// Asks the window called `name` to close, as a window manager's close
// button does (WM_DELETE_WINDOW). False when there is no such window.
bool RequestClose(const std::string& display, const char* name) {
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return false;
  Window root = DefaultRootWindow(x);
  Window unused;
  Window* children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(x, root, &unused, &unused, &children, &count) != 0) {
    for (unsigned i = 0; i < count && found == 0; ++i) {
      char* title = nullptr;
      if (XFetchName(x, children[i], &title) != 0 && title != nullptr) {
        if (std::string(title) == name) found = children[i];
        XFree(title);
      }
    }
    if (children != nullptr) XFree(children);
  }
  if (found != 0) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = found;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, found, False, NoEventMask, &event);
    XFlush(x);
  }
  XCloseDisplay(x);
  return found != 0;
}

// Takes the keyboard focus away from every window.
void DropFocus(const std::string& display) {
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return;
  XSetInputFocus(x, None, RevertToNone, CurrentTime);
  XCloseDisplay(x);
}
#endif

struct Program {
  const char* name;
  const char* path;
};
void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

class ScriptedEscape : public WindowTest, public ::testing::WithParamInterface<Program> {};

// Escape goes down at frame time 100 (about 1.4 s): the program has shown
// about 100 paced frames by then and leaves with status 0.
TEST_P(ScriptedEscape, PresentsPacedFramesAndLeavesOnEscape) {
  const Program program = GetParam();
  WriteFile(dir_ + "/escape.keys", "100 down Escape\n+20 up Escape\n");
  const auto started = Clock::now();
  const pid_t pid =
      Run(program.path, {"--keys", "escape.keys", "--trace", "frames.trace", "--no-hold"});
  const int status = WaitFor(pid, 60);
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  EXPECT_EQ(status, 0) << ReadFile(dir_ + "/.stderr");
  const std::vector<TraceLine> trace = ReadTrace(dir_ + "/frames.trace");
  ASSERT_GE(trace.size(), 30u) << "too few frames presented";
  for (size_t i = 0; i < trace.size(); ++i) ASSERT_EQ(Field(trace[i], "frame"), long(i + 1));
  // Paced at 70 a second: no more frames than the time allows.
  EXPECT_LE(double(trace.size()), seconds * 70 * 1.1 + 10);
}

const Program kPrograms[] = {
#ifdef READER_PATH
    {"reader", READER_PATH},
#endif
#ifdef PROMO_PATH
    {"promo", PROMO_PATH},
#endif
};
INSTANTIATE_TEST_SUITE_P(Programs, ScriptedEscape, ::testing::ValuesIn(kPrograms),
                         [](const auto& param) { return std::string(param.param.name); });

#ifdef READER_PATH
// Real key presses through the X server: F12 saves a screenshot, Escape
// held down leaves.
TEST_F(WindowTest, ReaderTakesRealKeys) {
  xdotool_ = FindInPath("xdotool");
  if (xdotool_.empty()) GTEST_SKIP() << "xdotool is not installed";
  const pid_t pid = Run(READER_PATH, {"--trace", "frames.trace", "--no-hold", "--mute"});
  ASSERT_TRUE(WaitForLines(dir_ + "/frames.trace", 80, 30)) << ReadFile(dir_ + "/.stderr");
  ASSERT_EQ(Xdotool({"search", "--sync", "--name", "^reader$", "windowfocus", "--sync"}), 0);
  ASSERT_EQ(Xdotool({"key", "F12"}), 0);
  const std::string shot = dir_ + "/reader-screenshot-001.png";
  for (int i = 0; i < 100 && ReadFile(shot).size() < 24; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::string png = ReadFile(shot);
  ASSERT_GE(png.size(), 24u) << "no screenshot";
  // Width and height from the PNG header: 1600 x 1200.
  auto word = [&](size_t at) {
    return (unsigned(uint8_t(png[at])) << 24) | (unsigned(uint8_t(png[at + 1])) << 16) |
           (unsigned(uint8_t(png[at + 2])) << 8) | unsigned(uint8_t(png[at + 3]));
  };
  EXPECT_EQ(word(16), 1600u);
  EXPECT_EQ(word(20), 1200u);
  ASSERT_EQ(Xdotool({"keydown", "Escape", "sleep", "0.3", "keyup", "Escape"}), 0);
  EXPECT_EQ(WaitFor(pid, 20), 0) << ReadFile(dir_ + "/.stderr");
  EXPECT_NE(ReadFile(dir_ + "/.stderr").find("reader-screenshot-001.png"), std::string::npos);
}

// The end screen stays in the window until a key is pressed.
TEST_F(WindowTest, ReaderHoldsItsEndScreenUntilAKey) {
  WriteFile(dir_ + "/escape.keys", "100 down Escape\n+20 up Escape\n600 tap Space\n");
  const auto started = Clock::now();
  const pid_t pid = Run(READER_PATH, {"--keys", "escape.keys", "--mute"});
  EXPECT_EQ(WaitFor(pid, 60), 0) << ReadFile(dir_ + "/.stderr");
  EXPECT_GE(std::chrono::duration<double>(Clock::now() - started).count(), 600.0 / 70);
  EXPECT_FALSE(ReadFile(dir_ + "/.stdout").empty()) << "the end screen goes to standard output";
}

#ifdef WITH_X11
TEST_F(WindowTest, ClosingTheReadersWindowEndsItWithStatus0) {
  const pid_t pid = Run(READER_PATH, {"--trace", "frames.trace", "--mute"});
  ASSERT_TRUE(WaitForLines(dir_ + "/frames.trace", 10, 30)) << ReadFile(dir_ + "/.stderr");
  ASSERT_TRUE(RequestClose(display_.substr(display_.find('=') + 1), "reader"));
  EXPECT_EQ(WaitFor(pid, 20), 0) << ReadFile(dir_ + "/.stderr");
  EXPECT_TRUE(ReadFile(dir_ + "/.stderr").empty()) << ReadFile(dir_ + "/.stderr");
}

// A key held while the window loses the focus is released at the port:
// the text stops scrolling though Down is still held on the keyboard.
TEST_F(WindowTest, LosingTheFocusReleasesHeldKeys) {
  xdotool_ = FindInPath("xdotool");
  if (xdotool_.empty()) GTEST_SKIP() << "xdotool is not installed";
  const std::string trace = dir_ + "/frames.trace";
  const pid_t pid = Run(READER_PATH, {"--trace", "frames.trace", "--mute"});
  ASSERT_TRUE(WaitForLines(trace, 80, 30)) << ReadFile(dir_ + "/.stderr");
  ASSERT_EQ(Xdotool({"search", "--sync", "--name", "^reader$", "windowfocus", "--sync"}), 0);
  ASSERT_EQ(Xdotool({"keydown", "Down"}), 0);
  auto lastSpeed = [&] { return Field(LastTraceLine(trace), "ScrollSpeed"); };
  for (int i = 0; i < 100 && lastSpeed() != 7; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(lastSpeed(), 7) << "Down does not scroll";
  const std::string display = display_.substr(display_.find('=') + 1);
  DropFocus(display);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(lastSpeed(), 0);
  EXPECT_LT(Field(LastTraceLine(trace), "TopLine"), 190);
  Xdotool({"keyup", "Down"});
  ASSERT_TRUE(RequestClose(display, "reader"));
  EXPECT_EQ(WaitFor(pid, 20), 0);
}
#endif

TEST_F(WindowTest, ReaderEndsWithStatus130OnInterrupt) {
  const pid_t pid = Run(READER_PATH, {"--trace", "frames.trace", "--mute"});
  ASSERT_TRUE(WaitForLines(dir_ + "/frames.trace", 10, 30)) << ReadFile(dir_ + "/.stderr");
  kill(pid, SIGINT);
  EXPECT_EQ(WaitFor(pid, 20), 130);
}

// A file error in the form: its line goes on the text page as well as on
// stderr, and the window keeps that page until a key, so that a user who
// started the reader from a desktop reads it.
TEST_F(WindowTest, ReaderHoldsAFileErrorOnTheTextPage) {
  std::filesystem::create_directory(dir_ + "/QUILL.APL");  // the name is taken
  // A stays down well past the intro, however slowly the window starts:
  // the form opens at the first frame after the intro either way.
  std::string keys = "70 down A\n300 up A\n+10 type \"Quill\"\n+10 tap Enter\n";
  for (int row = 2; row <= 8; ++row) keys += "+10 type \"x\"\n+10 tap Enter\n";
  for (int row = 9; row <= 14; ++row) keys += "+10 tap Enter\n";
  keys += "+10 down N\n+10 up N\n";
  // The error comes at frame time 540 or so; the page stays until here.
  const double heldUntil = 900;
  keys += "900 tap Space\n";
  WriteFile(dir_ + "/form.keys", keys);
  const auto started = Clock::now();
  const pid_t pid = Run(READER_PATH, {"--keys", "form.keys", "--mute", "--dump", "end.json"});
  EXPECT_EQ(WaitFor(pid, 60), 5) << ReadFile(dir_ + "/.stderr");
  EXPECT_GE(std::chrono::duration<double>(Clock::now() - started).count(), heldUntil / 70);
  const std::string line = "reader: cannot create QUILL.APL: the name is a directory (error 5)";
  EXPECT_EQ(ReadFile(dir_ + "/.stderr"), line + "\n");
  EXPECT_EQ(ReadFile(dir_ + "/.stdout"), line + "\n") << "the page's rows go to standard output";
  const Dump dump = ReadDump(dir_ + "/end.json");
  EXPECT_EQ(dump.mode, "3");
  ASSERT_EQ(dump.text.size(), 25u);
  EXPECT_EQ(dump.text[0], line + std::string(80 - line.size(), ' '));
  EXPECT_EQ(dump.cursorRow, 1);
  EXPECT_TRUE(std::filesystem::is_empty(dir_ + "/QUILL.APL"));
}

// Without heap for its work areas a program ends with 203 before any
// window appears, with a display or without one.
TEST_F(WindowTest, TooLittleHeapEndsWith203BeforeTheWindow) {
  for (const char* path : {READER_PATH, PROMO_PATH}) {
    const pid_t pid = Run(path, {"--mem-limit", "1000", "--mute"});
    EXPECT_EQ(WaitFor(pid, 30), 203) << path;
    const std::string err = ReadFile(dir_ + "/.stderr");
    EXPECT_EQ(err.rfind("Runtime error 203 at ", 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
  }
}

TEST(WindowWithoutDisplay, TooLittleHeapEndsWith203) {
  const std::string dir = MakeTempDir("nodisplay-heap");
  for (const char* path : {READER_PATH, PROMO_PATH}) {
    const pid_t pid = Start(dir, {path, "--mute", "--mem-limit", "1000"}, {"DISPLAY"});
    EXPECT_EQ(WaitFor(pid, 20), 203) << path;
    const std::string err = ReadFile(dir + "/.stderr");
    EXPECT_EQ(err.rfind("Runtime error 203 at ", 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
  }
}

TEST(WindowWithoutDisplay, SaysSoInOneLineAndEndsWithStatus1) {
  const std::string dir = MakeTempDir("nodisplay");
  const pid_t pid = Start(dir, {READER_PATH, "--mute"}, {"DISPLAY"});
  EXPECT_EQ(WaitFor(pid, 20), 1);
  const std::string err = ReadFile(dir + "/.stderr");
  EXPECT_NE(err.find("--headless"), std::string::npos) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
}
#endif

}  // namespace
