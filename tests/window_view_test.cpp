// The window's processor path drawing into a real window on a private X
// server, looked at through the server: at a size whose width is a whole
// multiple of the picture's the server widens the rows, at another the
// process scales into SDL's surface, and both show what the scaler
// computes, pixel for pixel, after a full drawing and after one of only
// the rows that changed. Each look waits until the window shows it; the
// limit only stops a broken run. Skipped where Xvfb is missing.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "machine/display.h"
#include "machine/machine_state.h"
#include "hosts/window/display.h"
#include "picture/scaler.h"
#include "tests/xvfb_display.h"

// Under the sanitizers: libdbus, which SDL's video loads, keeps a block for
// the process's lifetime on purpose.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

// What the window should show: black, and the picture scaled into its
// rectangle.
Picture Expected(int windowWidth, int windowHeight) {
  uint32_t table[256];
  BuildColourTable(Machine.palette, table, 16, 8, 0, 0);
  int rect[4];
  FitPicture(windowWidth, windowHeight, kScreenWidth, kScreenHeight, false, rect);
  Picture picture;
  picture.width = windowWidth;
  picture.height = windowHeight;
  picture.pixels.assign(static_cast<size_t>(windowWidth) * static_cast<size_t>(windowHeight), 0);
  SoftScaler scaler;
  int band[2];
  SoftScale(&scaler, ScreenMemory, kScreenWidth, kScreenHeight, table, nullptr,
            picture.pixels.data() + rect[1] * windowWidth + rect[0], rect[2], rect[3], windowWidth,
            band);
  return picture;
}

// How many pixels differ; -1 when the sizes do.
long Differences(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  long count = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) count += a.pixels[i] != b.pixels[i];
  return count;
}

class WindowView : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    display_ = new TestDisplay;
    if (!display_->Start(false, why_)) return;
    setenv("DISPLAY", display_->Name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_RENDER_DRIVER");
  }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }
  void SetUp() override {
    if (!why_.empty()) GTEST_SKIP() << why_;
  }

  // Draws until the server shows what is expected (or the limit passes);
  // returns the pixels that still differ.
  long DrawUntilShown(WindowDisplay& window, unsigned long id) {
    int width = 0;
    int height = 0;
    long differences = -1;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < limit) {
      SDL_Event event;
      while (SDL_PollEvent(&event))
        if (event.type == SDL_WINDOWEVENT) window.WindowEvent(event.window);
      window.Draw(false);
      display_->Size(id, width, height);
      differences = Differences(display_->Grab(id), Expected(width, height));
      if (differences == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return differences;
  }

  static inline TestDisplay* display_ = nullptr;
  static inline std::string why_;
};

TEST_F(WindowView, ShowsTheScaledPictureWidenedByTheServerOrScaledHere) {
  Machine.mode = kGraphicsMode;
  for (int i = 0; i < 768; ++i) Machine.palette[i] = static_cast<uint8_t>((i * 7 + i / 3) & 63);
  for (int i = 0; i < kScreenBytes; ++i) ScreenMemory[i] = static_cast<uint8_t>(i * 13 + i / 320);

  WindowDisplay window;
  std::string error;
  ASSERT_TRUE(window.Open({"view", "window view test", 4, false, false}, error)) << error;
  ASSERT_TRUE(window.ProcessorPath()) << "Xvfb has no graphics card";
  const unsigned long id = display_->WaitForWindow("window view test", 20);
  ASSERT_NE(id, 0UL);
  ASSERT_TRUE(display_->WaitForSize(id, 1280, 960, 20));

  // 1280 = 4 x 320: the server repeats each column.
  EXPECT_EQ(DrawUntilShown(window, id), 0);
  EXPECT_TRUE(window.ServerWidened());
  // A few rows change: only they are sent again.
  for (int x = 0; x < kScreenWidth; ++x) {
    ScreenMemory[7 * kScreenWidth + x] = static_cast<uint8_t>(x);
    ScreenMemory[150 * kScreenWidth + x] = static_cast<uint8_t>(255 - x);
  }
  EXPECT_EQ(DrawUntilShown(window, id), 0);

  // 1000 is no multiple of 320: the process scales into SDL's surface.
  display_->Resize(id, 1000, 750);
  ASSERT_TRUE(display_->WaitForSize(id, 1000, 750, 20));
  EXPECT_EQ(DrawUntilShown(window, id), 0);
  EXPECT_FALSE(window.ServerWidened());
  ScreenMemory[99 * kScreenWidth + 5] ^= 0xFF;
  EXPECT_EQ(DrawUntilShown(window, id), 0);

  // And back: the whole picture is widened again.
  display_->Resize(id, 960, 720);
  ASSERT_TRUE(display_->WaitForSize(id, 960, 720, 20));
  EXPECT_EQ(DrawUntilShown(window, id), 0);
  EXPECT_TRUE(window.ServerWidened());
  window.Close();
}

}  // namespace
