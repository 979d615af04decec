// The window and its view: SDL's video, the window itself (title, size,
// fullscreen, pointer), the choice between the renderer and the processor
// path, drawing the machine's picture and the F12 screenshot.
#pragma once

#include <SDL.h>

#include <string>

#include "hosts/window/views.h"
#include "machine/display.h"

struct WindowSettings {
  const char* name;   // the program's: screenshots are named after it
  const char* title;  // the window's title
  int scale;          // start size, 0 from the desktop
  bool squareAspect;
  bool fullscreen;
};

class WindowDisplay {
 public:
  ~WindowDisplay() { Close(); }
  // Opens SDL's video and a window with a way to draw; false with one line
  // in `error` when there is no display (or nothing to draw with).
  bool Open(const WindowSettings& settings, std::string& error);
  void Close();
  bool IsOpen() const { return window_ != nullptr; }
  bool ProcessorPath() const { return surfacePath_; }
  // Whether the X server widened the last picture (widener.h).
  bool ServerWidened() const { return surfacePath_ && surfaces_.Widened(); }

  // Draws the machine's picture (or text page, with the cursor when shown).
  void Draw(bool cursorVisible);
  // A window event: what was shown may be lost, the size may have changed.
  void WindowEvent(const SDL_WindowEvent& event);
  // The renderer lost its targets or all its textures.
  void RenderReset(bool device);

  void ToggleFullscreen();
  void SaveScreenshot();
  void SetTitle(const char* title);
  const char* Title() const { return settings_.title; }
  // The pointer hides after a moment without motion, windowed too.
  void PointerMoved(uint64_t nowMs);
  void HideIdlePointer(uint64_t nowMs);

 private:
  bool OpenWindow();

  WindowSettings settings_{};
  bool sdlStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  int windowWidth_ = 0;
  int windowHeight_ = 0;
  bool surfacePath_ = false;
  TextureView textures_;
  SurfaceView surfaces_;
  bool pointerShown_ = true;
  uint64_t lastMotionMs_ = 0;
};

// The smallest window: 320x200 at 4:3.
inline constexpr int kMinimumWindowWidth = kScreenWidth;
inline constexpr int kMinimumWindowHeight = kScreenWidth * 3 / 4;
