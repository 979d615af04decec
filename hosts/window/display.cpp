// The window's video. A graphics card draws the picture through SDL's
// renderer; on a software rasteriser (Xvfb, a VM without a GPU) the
// processor scales it (views.h), which costs a fraction of the
// rasteriser's time. Which one it is, a short-lived child
// process finds out, so that a GL driver (Mesa with LLVM, some 50 MB) is
// never mapped into the program when it would not be used. An explicit
// SDL_RENDER_DRIVER always takes the renderer.
#include "hosts/window/display.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "machine/machine_state.h"
#include "machine/own_file.h"
#include "machine/program.h"
#include "picture/png_writer.h"
#include "picture/text_render.h"
#include "hosts/window/display_probe.h"
#include "hosts/window/window_icon_data.h"
#include "picture/scaler.h"

namespace {

constexpr uint64_t kPointerHideMs = 2000;

uint8_t ScreenshotPixels[kScreenshotBytes];
uint8_t ScreenshotText[kTextPixelWidth * kTextPixelHeight];

std::string SdlError(const char* what) {
  return std::string(what) + " (SDL: " + SDL_GetError() + ")";
}

}  // namespace

bool WindowDisplay::Open(const WindowSettings& settings, std::string& error) {
  settings_ = settings;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl+C is the program's to handle
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");        // paced by our own timer
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (!ChooseVideoDriver(error)) return false;
  const bool renderer = RendererDraws();
  // X11 then sends the surface itself instead of drawing it with GL.
  if (!renderer) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = SdlError("no display available") + "; try --headless";
    return false;
  }
  sdlStarted_ = true;
  // SDL falls back to its invisible drivers when nothing else opens; only
  // an explicit SDL_VIDEODRIVER may choose them.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::getenv("SDL_VIDEODRIVER") == nullptr &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    error = "no display available (SDL found only its \"" + std::string(driver) +
            "\" driver); try --headless";
    return false;
  }
  SDL_Rect desktop{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(0, &desktop);
  StartWindowSize(settings_.scale, settings_.squareAspect, desktop.w, desktop.h, &windowWidth_,
                  &windowHeight_);
  if (!OpenWindow()) {
    error = SdlError("cannot open a window") + "; try --headless";
    return false;
  }
  surfacePath_ = !renderer && surfaces_.Open(window_, settings_.squareAspect);
  if (!surfacePath_) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr || !textures_.Open(renderer_, settings_.squareAspect)) {
      error = SdlError("cannot draw in the window");
      return false;
    }
  }
  SDL_ShowWindow(window_);
  if (settings_.fullscreen) HideIdlePointer(~uint64_t{0});
  lastMotionMs_ = SDL_GetTicks64();
  return true;
}

bool WindowDisplay::OpenWindow() {
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  if (settings_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(settings_.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             windowWidth_, windowHeight_, flags);
  if (window_ == nullptr) return false;
  SDL_SetWindowMinimumSize(window_, kMinimumWindowWidth, kMinimumWindowHeight);
  static uint32_t icon[kWindowIconSize * kWindowIconSize];  // SDL copies it; a surface wants it writable
  std::copy(kWindowIcon, kWindowIcon + kWindowIconSize * kWindowIconSize, icon);
  if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
          icon, kWindowIconSize, kWindowIconSize, 32, kWindowIconSize * 4, SDL_PIXELFORMAT_ARGB8888)) {
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
  }
  return true;
}

void WindowDisplay::Close() {
  textures_.Close();
  surfaces_.Close();
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  renderer_ = nullptr;
  window_ = nullptr;
  if (sdlStarted_) SDL_Quit();
  sdlStarted_ = false;
}

void WindowDisplay::Draw(bool cursorVisible) {
  if (window_ == nullptr) return;
  if (surfacePath_)
    surfaces_.Draw(cursorVisible);
  else
    textures_.Draw(cursorVisible);
}

void WindowDisplay::WindowEvent(const SDL_WindowEvent& event) {
  if (event.event == SDL_WINDOWEVENT_SIZE_CHANGED) textures_.ForgetScaled();
  // Shown, exposed, restored, moved, resized: draw it all again.
  surfaces_.ForgetShown();
}

void WindowDisplay::RenderReset(bool device) {
  if (device && !surfacePath_)
    textures_.Recreate();
  else
    textures_.ForgetScaled();
}

void WindowDisplay::ToggleFullscreen() {
  const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  textures_.ForgetScaled();
  surfaces_.ForgetShown();
}

void WindowDisplay::SaveScreenshot() {
  // The first free number: O_EXCL takes a name only where nothing stands,
  // so a planted link or pipe is passed over, never written through.
  char name[64] = "";
  std::string problem;
  int fd = -1;
  for (int n = 1; n <= 9999 && fd < 0; ++n) {
    std::snprintf(name, sizeof name, "%s-screenshot-%03d.png", settings_.name, n);
    fd = OpenOwnFile(name, OwnFile::kNew, problem);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    std::fprintf(stderr, "%s: cannot write the screenshot %s: %s\n", CommandName(), name,
                 problem.c_str());
    return;
  }
  const bool text = Machine.mode == kTextMode;
  if (text) RenderTextIndices(ScreenshotText, false);
  int width = 0;
  int height = 0;
  ComposeScreenshot(text ? ScreenshotText : ScreenMemory, text, Machine.palette,
                    settings_.squareAspect, ScreenshotPixels, &width, &height);
  if (WriteRgbPng(fd, ScreenshotPixels, width, height)) {
    std::fprintf(stderr, "%s: screenshot saved as %s\n", CommandName(), name);
    return;
  }
  // A full disk leaves no empty or cut picture behind.
  const int error = errno;
  unlink(name);
  std::fprintf(stderr, "%s: cannot write the screenshot %s: %s\n", CommandName(), name, std::strerror(error));
}

void WindowDisplay::SetTitle(const char* title) {
  if (window_ != nullptr) SDL_SetWindowTitle(window_, title);
}

void WindowDisplay::PointerMoved(uint64_t nowMs) {
  lastMotionMs_ = nowMs;
  if (!pointerShown_) SDL_ShowCursor(SDL_ENABLE);
  pointerShown_ = true;
}

void WindowDisplay::HideIdlePointer(uint64_t nowMs) {
  if (!pointerShown_ || nowMs < lastMotionMs_ + kPointerHideMs) return;
  SDL_ShowCursor(SDL_DISABLE);
  pointerShown_ = false;
}
