// The fixture of the tests that run the programs in real windows: one
// private X server (with evilwm when installed) for a whole suite, and the
// environment a program needs to open its window there.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/child_process.h"
#include "tests/run_util.h"
#include "tests/xvfb_display.h"

// Under the sanitizers: libdbus, which SDL's video loads, keeps a block for
// the process's lifetime on purpose.
inline std::string LeakSuppressions() {
  static const std::string options = [] {
    const std::string path = MakeTempDir("lsan") + "/suppressions";
    WriteFile(path, "leak:libdbus-1.so\n");
    return "LSAN_OPTIONS=suppressions=" + path + ":print_suppressions=0";
  }();
  return options;
}

class Windowed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    display_ = new TestDisplay;
    if (!display_->Start(true, why_)) return;
    if (!OnPath("xdotool")) why_ = "xdotool is not installed";
  }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }
  void SetUp() override {
    if (!why_.empty()) GTEST_SKIP() << why_;
    // Not a skip: the cases that need the window manager would pass unseen.
    if (!display_->ManagerFailure().empty()) FAIL() << display_->ManagerFailure();
  }

  // The display, no Wayland, SDL's own choice of video driver, and `more`.
  static std::vector<std::string> Environment(std::vector<std::string> more = {}) {
    std::vector<std::string> environment = {"DISPLAY=" + display_->Name(), "-WAYLAND_DISPLAY",
                                            "-SDL_VIDEODRIVER", "-SDL_RENDER_DRIVER",
                                            LeakSuppressions()};
    environment.insert(environment.end(), more.begin(), more.end());
    return environment;
  }

  static inline TestDisplay* display_ = nullptr;
  static inline std::string why_;
};
