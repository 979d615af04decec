// The host misbehaving under the programs: a display that cannot be
// opened, no sound device, a window shrunk to nothing and back, minimised
// and restored, and toggled in and out of fullscreen. (Focus loss and a
// missing DISPLAY are the window's own tests.)
// The window tests run on a private Xvfb (with evilwm when installed, so
// that fullscreen really changes the window) and send keys with xdotool.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/child_process.h"
#include "tests/run_util.h"
#include "tests/windowed_test.h"
#include "tests/xvfb_display.h"

namespace fs = std::filesystem;

namespace {

constexpr double kTimeout = 60;

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// ---------------------------------------------------------------------------
// A display that cannot be opened (DISPLAY names a server that is not
// there): one line on standard error, status 1, nothing else. Without any
// DISPLAY at all is the window's own test.

TEST(DisplayFault, UnreachableDisplaySaysSoInOneLine) {
  for (const char* binary : {READER_BINARY, PROMO_BINARY}) {
    const std::string dir = MakeTempDir("no-display");
    // A private runtime directory, as a desktop session would have one.
    mkdir((dir + "/run").c_str(), 0700);
    // --max-frames ends a run that wrongly found somewhere to draw.
    const Finished run = RunWith(dir, {binary, "--max-frames", "100", "--no-hold"},
                                 {"DISPLAY=:7391", "-SDL_VIDEODRIVER", "-WAYLAND_DISPLAY", "XDG_RUNTIME_DIR=" + dir + "/run",
                                  "SDL_AUDIODRIVER=dummy", LeakSuppressions()},
                                 kTimeout);
    EXPECT_EQ(1, run.status) << binary;
    EXPECT_EQ(1, Lines(run.err)) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("--headless")) << run.err;
    EXPECT_EQ("", run.out);
  }
}

// SDL audio that cannot start means no sound card: the programs run
// silently and end as usual.
struct AudioCase {
  const char* name;
  std::vector<std::string> environment;
};

void PrintTo(const AudioCase& c, std::ostream* os) { *os << c.name; }

class AudioFault : public Windowed, public ::testing::WithParamInterface<AudioCase> {};

TEST_P(AudioFault, RunsSilentlyAndEndsNormally) {
  struct Program {
    const char* binary;
    const char* expectedOut;  // the start of standard output
  };
  for (const Program& program : {Program{READER_BINARY, ""}, Program{PROMO_BINARY, " = Intro Coded By "}}) {
    const std::string dir = MakeTempDir("audio-fault");
    // Held: a tap could fall between two polls of a frame that came late.
    WriteFile(dir + "/keys", "150 down Escape\n");
    const Finished run =
        RunWith(dir, {program.binary, "--keys", "keys", "--trace", "trace", "--no-hold", "--fps", "0"},
                Environment(GetParam().environment), kTimeout);
    EXPECT_EQ(0, run.status) << program.binary << ": " << run.err;
    // One line says there is no sound; nothing else is said.
    EXPECT_EQ(1, Lines(run.err)) << run.err;
    EXPECT_EQ(0u, run.err.find("No sound: ")) << run.err;
    EXPECT_EQ(0u, run.out.find(program.expectedOut)) << run.out;
    EXPECT_NE("", run.out);  // the reader's end screen, the promo's closing message
    EXPECT_GT(ReadTrace(dir + "/trace").size(), 100u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sdl, AudioFault,
    ::testing::Values(AudioCase{"NoDriver", {"SDL_AUDIODRIVER=nonexistent"}},
                      // the driver starts but its device cannot be opened
                      AudioCase{"DeviceCannotOpen", {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/nonexistent/dir/out.raw"}},
                      // ALSA without its card prints lines of its own on stderr
                      AudioCase{"AlsaWithoutTheCard", {"SDL_AUDIODRIVER=alsa", "ALSA_CARD=NoSuchValdorielCard"}}),
    [](const ::testing::TestParamInfo<AudioCase>& p) { return p.param.name; });

// The reader's picture at rest (the application form waits for a key) is
// checked against the machine's screen after every abuse of the window.
class WindowPicture : public Windowed {
 protected:
  // Whether two pictures agree; when not, both are kept as PPM files in
  // the temporary directory to look at.
  static bool Same(const Picture& expected, const Picture& shown, const std::string& tag) {
    if (shown == expected) return true;
    for (const auto& [picture, name] : {std::pair{&expected, "expected"}, std::pair{&shown, "shown"}}) {
      std::string data = "P6\n" + std::to_string(picture->width) + " " + std::to_string(picture->height) + "\n255\n";
      for (uint32_t v : picture->pixels) data += {char(v >> 16), char(v >> 8), char(v)};
      const std::string path = (fs::temp_directory_path() / ("valdoriel-window-" + tag + "-" + name + ".ppm")).string();
      WriteFile(path, data);
      std::printf("kept %s\n", path.c_str());
    }
    return false;
  }

  // A stable picture: two grabs a little apart agree.
  Picture Settled(unsigned long window) {
    Picture last = display_->Grab(window);
    for (int tries = 0; tries < 40; ++tries) {
      Pause(0.15);
      Picture now = display_->Grab(window);
      if (now == last && !now.pixels.empty()) return now;
      last = std::move(now);
    }
    return last;
  }
};

// Where the 320x200 picture lands in a window (4:3, centred), and whether
// every pixel shows its palette colour at the middle of its block, with
// black bars around it.
std::string CheckPicture(const Picture& picture, const Dump& dump) {
  if (picture.pixels.empty()) return "no picture";
  long w = picture.width;
  long h = (w * 3 + 2) / 4;
  if (h > picture.height) {
    h = picture.height;
    w = (h * 4 + 1) / 3;
  }
  const long left = (picture.width - w) / 2;
  const long top = (picture.height - h) / 2;
  if (w < 320 || h < 200) return "the window is too small to check";
  int wrong = 0;
  std::string first;
  for (int y = 0; y < 200; ++y) {
    const long row = top + (2 * y + 1) * h / 400;
    for (int x = 0; x < 320; ++x) {
      const long column = left + (2 * x + 1) * w / 640;
      const int index = dump.screen[static_cast<size_t>(y * 320 + x)];
      uint32_t expected = 0;
      for (int k = 0; k < 3; ++k) {
        const int c = dump.palette[static_cast<size_t>(index * 3 + k)];
        expected = expected << 8 | static_cast<uint32_t>((c << 2) | (c >> 4));
      }
      const uint32_t shown = picture.pixels[static_cast<size_t>(row * picture.width + column)];
      bool close = true;
      for (int k = 0; k < 24; k += 8) close = close && std::abs(int((shown >> k) & 255) - int((expected >> k) & 255)) <= 2;
      if (!close && wrong++ == 0)
        first = "pixel " + std::to_string(x) + "," + std::to_string(y) + " shows " + std::to_string(shown) +
                ", not " + std::to_string(expected);
    }
  }
  for (long y = 0; y < picture.height; ++y)
    for (long x = 0; x < picture.width; ++x)
      if ((y < top || y >= top + h || x < left || x >= left + w) &&
          picture.pixels[static_cast<size_t>(y * picture.width + x)] != 0 && wrong++ == 0)
        first = "the bar at " + std::to_string(x) + "," + std::to_string(y) + " is not black";
  return wrong == 0 ? "" : std::to_string(wrong) + " wrong, first " + first;
}

TEST_F(WindowPicture, SurvivesResizingMinimisingAndFullscreen) {
  const std::string dir = MakeTempDir("picture");
  const pid_t reader = StartIn(dir, {READER_BINARY, "--trace", "trace", "--dump", "dump.json", "--scale", "2"},
                               Environment({"SDL_AUDIODRIVER=dummy"}));
  const unsigned long window = display_->WaitForWindow(kReaderTitle, 20);
  ASSERT_NE(0u, window);
  WaitForFrames(dir + "/trace", 80, 20);
  // Focus is set when Focus returns (it waits for the server), and X
  // queues every event after it: no pause is needed between the steps
  // below for the program to see each of them.
  display_->Focus(window);
  ASSERT_TRUE(display_->Keys("key", "a"));  // the form: a picture at rest
  int width = 0;
  int height = 0;
  display_->Size(window, width, height);
  ASSERT_EQ(640, width);
  ASSERT_EQ(480, height);
  const Picture before = Settled(window);

  // Shrunk to nothing and back.
  for (const auto& size : std::vector<std::pair<int, int>>{{1, 1}, {2, 3}, {17, 9}, {319, 199}, {1000, 300}, {640, 480}}) {
    display_->Resize(window, size.first, size.second);
  }
  EXPECT_TRUE(display_->WaitForSize(window, 640, 480, 10));
  const Picture resized = Settled(window);
  EXPECT_TRUE(Same(before, resized, "resized")) << "the picture changed after resizing to tiny and back";

  // Minimised and restored.
  display_->Unmap(window);
  display_->Map(window);
  ASSERT_NE(0u, display_->WaitForWindow(kReaderTitle, 10));
  display_->Resize(window, 640, 480);
  EXPECT_TRUE(display_->WaitForSize(window, 640, 480, 10));
  const Picture restored = Settled(window);
  EXPECT_TRUE(Same(before, restored, "restored")) << "the picture changed after minimising and restoring";

  // Fullscreen in and out, many times, with both host keys. Only a window
  // manager answers a fullscreen request; without one SDL loses track of
  // the window's size, so this part needs one.
  Picture fullscreen;
  if (display_->HasWindowManager()) {
    display_->Focus(window);
    for (int toggle = 0; toggle < 12; ++toggle) {
      display_->Keys("key", toggle % 2 == 0 ? "F11" : "alt+Return");
      const bool full = toggle % 2 == 0;
      EXPECT_TRUE(display_->WaitForSize(window, full ? 1280 : 640, full ? 1024 : 480, 10)) << "toggle " << toggle;
      if (toggle == 0) fullscreen = Settled(window);
    }
    EXPECT_TRUE(display_->WaitForSize(window, 640, 480, 10));
    const Picture toggled = Settled(window);
    EXPECT_TRUE(Same(before, toggled, "toggled")) << "the picture changed after toggling fullscreen";
  } else {
    std::printf("no window manager (evilwm): fullscreen not tried\n");
  }

  display_->Close(window);
  const Finished run = WaitFor(reader, dir, kTimeout);
  EXPECT_EQ(0, run.status) << run.err;
  const Dump dump = ReadDump(dir + "/dump.json");
  ASSERT_EQ("13h", dump.mode);
  EXPECT_EQ("", CheckPicture(before, dump));
  if (display_->HasWindowManager()) {
    EXPECT_EQ(1280, fullscreen.width);
    EXPECT_EQ(1024, fullscreen.height);
    EXPECT_EQ("", CheckPicture(fullscreen, dump)) << "in fullscreen";
  }
}

// The promo keeps running through the same abuse and ends on Escape.
TEST_F(Windowed, PromoKeepsRunningThroughWindowChanges) {
  const std::string dir = MakeTempDir("promo-window");
  const pid_t promo = StartIn(dir, {PROMO_BINARY, "--trace", "trace", "--scale", "2"}, Environment({"SDL_AUDIODRIVER=dummy"}));
  const unsigned long window = display_->WaitForWindow(kPromoTitle, 20);
  ASSERT_NE(0u, window);
  // After each change the promo must go on presenting frames.
  auto goesOn = [&](const char* after) {
    const size_t frames = WaitForFrames(dir + "/trace", 0, 0).size();
    EXPECT_GT(WaitForFrames(dir + "/trace", frames + 10, 20).size(), frames + 9) << "stopped after " << after;
  };
  WaitForFrames(dir + "/trace", 10, 20);
  display_->Resize(window, 1, 1);
  goesOn("shrinking");
  display_->Unmap(window);
  goesOn("minimising");
  display_->Map(window);
  ASSERT_NE(0u, display_->WaitForWindow(kPromoTitle, 10));
  display_->Resize(window, 640, 480);
  display_->Focus(window);
  for (int toggle = 0; toggle < 6; ++toggle) {
    display_->Keys("key", "F11");
    goesOn("a fullscreen toggle");
  }
  const size_t frames = WaitForFrames(dir + "/trace", 0, 0).size();
  EXPECT_GT(WaitForFrames(dir + "/trace", frames + 35, 20).size(), frames + 34) << "the promo stopped presenting";
  display_->Focus(window);
  display_->Keys("key", "Escape");
  const Finished run = WaitFor(promo, dir, kTimeout);
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ(0u, run.out.find(" = Intro Coded By ")) << run.out;
}

}  // namespace
