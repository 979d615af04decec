// On X11 and Wayland: the display from the environment, and a short-lived
// child process that finds out whether the renderer is a graphics card's,
// so that a GL driver (Mesa with LLVM, some 50 MB) is never mapped into
// the program when it would not be used.
#include "hosts/window/display_probe.h"

#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "hosts/window/views.h"

namespace {

constexpr int kProbeSeconds = 10;

// In a child process: whether the accelerated renderer is a graphics
// card's. The child's exit status answers; its output goes nowhere.
bool RendererIsHardware() {
  (void)std::fflush(nullptr);  // so the child repeats no buffered output; nothing depends on it
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    if (!std::freopen("/dev/null", "w", stderr) || !std::freopen("/dev/null", "w", stdout))
      _exit(2);
    int status = 1;
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
      SDL_Window* window = SDL_CreateWindow("probe", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
      SDL_Renderer* renderer =
          window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
      if (renderer != nullptr && !SoftwareRasteriser(renderer)) status = 0;
    }
    _exit(status);  // no clean-up: the process is gone at once
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kProbeSeconds);
  for (;;) {
    int raw = 0;
    const pid_t done = waitpid(child, &raw, WNOHANG);
    if (done == child) return WIFEXITED(raw) && WEXITSTATUS(raw) == 0;
    if (done < 0 || std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

bool ChooseVideoDriver(std::string& error) {
  // Without X or Wayland SDL would only probe (and print) its way to an
  // invisible driver; say so at once. SDL_VIDEODRIVER still picks any.
  const bool x11 = std::getenv("DISPLAY") != nullptr;
  const bool wayland = std::getenv("WAYLAND_DISPLAY") != nullptr;
  if (std::getenv("SDL_VIDEODRIVER") == nullptr) {
    if (!x11 && !wayland) {
      error = "no display available (neither DISPLAY nor WAYLAND_DISPLAY is set); try --headless";
      return false;
    }
    if (x11 != wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 ? "x11" : "wayland");
  }
  return true;
}

bool RendererDraws() { return std::getenv("SDL_RENDER_DRIVER") != nullptr || RendererIsHardware(); }
