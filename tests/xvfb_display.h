// A private X server for the windowed tests: Xvfb on a free display, with
// a small window manager when one is installed, and the few X calls the
// tests need to act on a program's window and to look at it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// The programs' window titles.
inline constexpr const char* kReaderTitle = "Valdoriel info reader";
inline constexpr const char* kPromoTitle = "NoRtHeRn StAtIoN promo";

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, rows of `width`
  bool operator==(const Picture& other) const = default;
};

class TestDisplay {
 public:
  TestDisplay() = default;
  TestDisplay(const TestDisplay&) = delete;
  TestDisplay& operator=(const TestDisplay&) = delete;
  ~TestDisplay();

  // Starts Xvfb with a 1280x1024 screen and, with `windowManager`, evilwm
  // when it is installed. False with the reason when there is no Xvfb.
  bool Start(bool windowManager, std::string& why);
  const std::string& Name() const { return name_; }  // ":N"
  bool HasWindowManager() const { return manager_ > 0; }
  // Why an installed evilwm is not running; empty when it runs or is not
  // installed.
  const std::string& ManagerFailure() const { return managerFailure_; }

  // The program's window, by its title; 0 when none shows within `seconds`.
  unsigned long WaitForWindow(const std::string& title, double seconds);
  std::string Title(unsigned long window);
  // The smallest size the window asks the window manager for (0 x 0 when
  // it asks none).
  void MinimumSize(unsigned long window, int& width, int& height);
  void Size(unsigned long window, int& width, int& height);
  // Waits until the window has this size; false after `seconds`.
  bool WaitForSize(unsigned long window, int width, int height, double seconds);
  void Resize(unsigned long window, int width, int height);
  // Takes the window off the screen and puts it back, as minimising does.
  void Unmap(unsigned long window);
  void Map(unsigned long window);
  // Gives the keyboard focus to the window, or to a window of the test's own.
  void Focus(unsigned long window);
  void FocusOwnWindow();
  // Asks the window to close, as the close button of its frame does.
  void Close(unsigned long window);
  Picture Grab(unsigned long window);
  // Keys through XTEST (xdotool): "Down", "F11", "alt+Return".
  bool Keys(const std::string& action, const std::string& keys);

 private:
  bool WaitForManager(double seconds);

  pid_t server_ = -1;
  pid_t manager_ = -1;
  std::string managerFailure_;
  std::string name_;
  void* display_ = nullptr;  // Display*
  unsigned long own_ = 0;
};
