// The windowed host: the machine shown in an SDL2 window, keys from SDL's
// key events, time from the real clock.
//
// The picture goes through the renderer with a graphics card; on a software
// rasteriser (Xvfb, a VM without a GPU) it is scaled on the processor into
// the window's surface, which costs a fraction of the rasteriser's time. An
// explicit SDL_RENDER_DRIVER always takes the renderer.
//
// A --keys script applies its events by real elapsed time since the window
// opened (one frame time is 1/70 s, as in the headless host).
#include "machine/host_window.h"

#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "machine/audio.h"
#include "machine/host_support.h"
#include "machine/key_script.h"
#include "machine/machine_state.h"
#include "machine/options.h"
#include "machine/png_writer.h"
#include "machine/recorder.h"
#include "machine/services.h"
#include "machine/window_keys.h"
#include "machine/window_picture.h"
#include "machine/window_views.h"

namespace {

// A loop that polls the port this often without presenting is waiting for a
// key: from then on each poll sleeps a millisecond instead of spinning.
constexpr int kIdlePolls = 4;
// The reader writes 256 palette entries per fade step; draw at most this
// often for such writes.
constexpr int kRedrawGapMicroseconds = 5000;
// The VGA cursor blinks every 8 frames of its 70 Hz refresh.
constexpr int kCursorBlinkFrames = 8;
constexpr int kBlinkRate = 70;

uint8_t ScreenshotPixels[kScreenshotBytes];

class WindowHost final : public Host {
 public:
  WindowHost(const ProgramInfo& info, std::vector<ScriptEvent> script) : info_(info) {
    scripted_ = !HostOptions.keysPath.empty();
    script_.Load(std::move(script));
    recording_ = !HostOptions.tracePath.empty() || !HostOptions.shotList.empty() ||
                 !HostOptions.dumpPath.empty();
  }
  ~WindowHost() override { Close(); }

  bool Open(std::string& error) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl+C is the program's to handle
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");        // paced by our own timer
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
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
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      error = std::string("no display available (SDL: ") + SDL_GetError() + "); try --headless";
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
    StartWindowSize(HostOptions.scale, HostOptions.squareAspect, desktop.w, desktop.h,
                    &windowWidth_, &windowHeight_);
    if (!OpenWindow()) {
      error = std::string("cannot open a window (SDL: ") + SDL_GetError() + "); try --headless";
      return false;
    }
    // A software rasteriser spends far more on the scaling than the
    // processor path does; it gives way unless chosen by name.
    renderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (std::getenv("SDL_RENDER_DRIVER") == nullptr &&
        (renderer_ == nullptr || SoftwareRasteriser(renderer_))) {
      if (renderer_ != nullptr) {  // a window that had a renderer keeps its GL ways
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        if (!OpenWindow()) {
          error = std::string("cannot open a window (SDL: ") + SDL_GetError() + "); try --headless";
          return false;
        }
      }
      // X11 then sends the surface itself instead of drawing it with GL.
      const char* current = SDL_GetCurrentVideoDriver();
      if (current != nullptr && std::strcmp(current, "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      surfacePath_ = surfaces_.Open(window_);
    }
    if (!surfacePath_ && renderer_ == nullptr)
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!surfacePath_ && (renderer_ == nullptr || !textures_.Open(renderer_))) {
      error = std::string("cannot draw in the window (SDL: ") + SDL_GetError() + ")";
      return false;
    }
    SDL_ShowWindow(window_);
    if (HostOptions.fullscreen) SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();

    frequency_ = SDL_GetPerformanceFrequency();
    period_ = HostOptions.fps > 0 ? frequency_ / static_cast<uint64_t>(HostOptions.fps) : 0;
    gap_ = frequency_ * kRedrawGapMicroseconds / 1000000;

    if (!HostOptions.mute) StartAudioDevice(HostOptions.opl);
    start_ = Now();
    Show();
    return true;
  }

  void OnPresent() override {
    CheckInterrupt();
    idlePolls_ = 0;
    Pace();
    Show();
    ++frames_;
    if (recording_) RecordFrame(frames_);
    if (HostOptions.maxFrames != 0 && frames_ >= HostOptions.maxFrames) {
      closed_ = true;
      EndProgram(0);
    }
    Pump(true);
    script_.MarkFrame();
    ApplyScript(true);
  }

  void OnDisplayChange() override {
    CheckInterrupt();
    dirty_ = true;
    if (Now() - lastShow_ >= gap_) Show();
  }

  void OnPoll() override {
    CheckInterrupt();
    const bool idle = ++idlePolls_ > kIdlePolls;
    if (idle) SleepFor(frequency_ / 1000);
    Pump(idle);
    ApplyScript(!idle);
    ShowIfDue();
  }

  void WaitForKeystroke() override {
    CheckInterrupt();
    idlePolls_ = 0;
    if (dirty_) Show();
    while (Machine.typeAheadCount == 0) {
      Pump(true);
      ApplyScript();
      CheckInterrupt();
      ShowIfDue();
      if (Machine.typeAheadCount != 0) break;
      SDL_WaitEventTimeout(nullptr, WakeAfter(Now() + frequency_ / 20));
    }
  }

  void Wait(uint16_t ms) override {
    CheckInterrupt();
    idlePolls_ = 0;
    const uint64_t deadline = Now() + frequency_ * ms / 1000;
    if (dirty_) Show();
    for (;;) {
      Pump(true);
      ApplyScript();
      CheckInterrupt();
      ShowIfDue();
      const uint64_t now = Now();
      if (now >= deadline) break;
      if (deadline - now > 2 * frequency_ / 1000) {
        SDL_WaitEventTimeout(nullptr, WakeAfter(deadline - frequency_ / 1000));
      } else {
        SleepFor(deadline - now);
      }
    }
  }

  void Finish(int status) override {
    if (recording_) FinishRecorder(frames_, status);
    recording_ = false;
    ShutdownAudio();
    if (window_ != nullptr && !closed_ && status != 130 && !HostOptions.noHold &&
        Machine.mode == kTextMode && !PageBlank())
      Hold();
    Close();
  }

 private:
  uint64_t Now() const { return SDL_GetPerformanceCounter(); }

  static void SleepFor(uint64_t counts) {
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    std::this_thread::sleep_for(std::chrono::nanoseconds(static_cast<int64_t>(
        counts / frequency * 1000000000 + counts % frequency * 1000000000 / frequency)));
  }

  // Milliseconds for SDL_WaitEventTimeout: until `until`, but wake for the
  // next cursor blink and the next scripted key.
  int WakeAfter(uint64_t until) const {
    const uint64_t now = Now();
    if (Machine.mode == kTextMode) {
      const uint64_t blink = frequency_ * kCursorBlinkFrames / kBlinkRate;
      const uint64_t next = now + blink - (now - start_) % blink;
      if (next < until) until = next;
    }
    if (scripted_ && !script_.Exhausted()) {
      const uint64_t event = start_ + script_.NextTime() * frequency_ / (kTicksPerFrame * 70);
      if (event < until) until = event;
    }
    if (until <= now) return 0;
    const uint64_t ms = (until - now) * 1000 / frequency_;
    return ms > 50 ? 50 : static_cast<int>(ms) + 1;
  }

  // Frames follow each other at the set rate, measured from the previous
  // frame's time; after a long stall the schedule starts afresh.
  void Pace() {
    if (period_ == 0) return;
    const uint64_t now = Now();
    if (nextFrame_ == 0 || now > nextFrame_ + 4 * period_) {
      nextFrame_ = now;
    } else if (now < nextFrame_) {
      SleepFor(nextFrame_ - now);
    }
    nextFrame_ += period_;
  }

  bool CursorOn() const {
    if (Machine.mode != kTextMode) return false;
    const uint64_t frame = (Now() - start_) * kBlinkRate / frequency_;
    return (frame / kCursorBlinkFrames) % 2 == 0;
  }

  bool OpenWindow() {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (HostOptions.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(info_.name, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               windowWidth_, windowHeight_, flags);
    return window_ != nullptr;
  }

  void Show() {
    if (window_ == nullptr) return;
    const bool cursor = CursorOn();
    if (surfacePath_)
      surfaces_.Draw(cursor);
    else
      textures_.Draw(cursor);
    shownCursor_ = cursor;
    lastShow_ = Now();
    dirty_ = false;
  }

  void ShowIfDue() {
    if ((dirty_ && Now() - lastShow_ >= gap_) || CursorOn() != shownCursor_) Show();
  }

  // Returns how many scripted events were applied. Like a real key, a
  // scripted tap stays down until the next frame, or until the program has
  // polled a while, however late the frame comes.
  int ApplyScript(bool holdTaps = false) {
    if (!scripted_ || script_.Exhausted()) return 0;
    const uint64_t elapsed = Now() - start_;
    // The script's clock counts 70000 ticks a second.
    const uint64_t ticks = elapsed / frequency_ * 70000 + elapsed % frequency_ * 70000 / frequency_;
    return script_.ApplyUntil(ticks, holdTaps);
  }

  // Takes in the window's events. A key that goes down and up within one
  // batch stays down at the port until the next frame (or until the program
  // has polled a while), so that a quick tap is seen by a polling loop.
  void Pump(bool releaseDeferred) {
    if (hasDeferred_) {
      if (!releaseDeferred) return;
      hasDeferred_ = false;
      Handle(deferred_);
    }
    ++pumpNumber_;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_KEYUP && !holding_) {
        const SDL_Scancode code = event.key.keysym.scancode;
        if (code >= 0 && code < SDL_NUM_SCANCODES && keys_.held[code] != 0 &&
            keys_.downInPump[code] == pumpNumber_) {
          deferred_ = event;
          hasDeferred_ = true;
          return;
        }
      }
      Handle(event);
    }
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        WindowClosed();
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            WindowClosed();
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            ReleaseAllKeys();
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            textures_.ForgetScaled();
            surfaces_.ForgetShown();
            dirty_ = true;
            break;
          default:  // shown, exposed, restored, moved: draw it all again
            surfaces_.ForgetShown();
            dirty_ = true;
            break;
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
        textures_.ForgetScaled();
        dirty_ = true;
        break;
      case SDL_RENDER_DEVICE_RESET:
        if (!surfacePath_) textures_.Recreate();
        dirty_ = true;
        break;
      case SDL_KEYDOWN:
        KeyDown(event.key);
        break;
      case SDL_KEYUP:
        KeyUp(event.key);
        break;
      case SDL_TEXTINPUT:
        if (!holding_) TypeText(keys_, event.text.text);
        break;
      default:
        break;
    }
  }

  void WindowClosed() {
    closed_ = true;
    if (!holding_) EndProgram(0);
  }

  void KeyDown(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    if (code < 0 || code >= SDL_NUM_SCANCODES) return;
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    // Host keys never reach the program.
    if (((code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) && alt) ||
        code == SDL_SCANCODE_F11) {
      if (!key.repeat) ToggleFullscreen();
      swallowed_[code] = true;
      return;
    }
    if (code == SDL_SCANCODE_F12) {
      if (!key.repeat) SaveScreenshot();
      swallowed_[code] = true;
      return;
    }
    if (holding_) {
      if (!key.repeat && !IsShiftKey(code)) holdOver_ = true;
      return;
    }
    if (code == SDL_SCANCODE_C && (key.keysym.mod & KMOD_CTRL) != 0) EndProgram(130);
    PressPcKey(keys_, key.keysym, pumpNumber_);
  }

  void KeyUp(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    if (code < 0 || code >= SDL_NUM_SCANCODES) return;
    if (swallowed_[code]) {
      swallowed_[code] = false;
      return;
    }
    ReleasePcKey(keys_, code);
  }

  // Focus went elsewhere: no key stays held at the port.
  void ReleaseAllKeys() {
    ReleaseAllPcKeys(keys_);
    hasDeferred_ = false;
  }

  void ToggleFullscreen() {
    const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowCursor(fullscreen ? SDL_ENABLE : SDL_DISABLE);
    textures_.ForgetScaled();
    dirty_ = true;
  }

  void SaveScreenshot() {
    char name[64];
    for (int n = 1; n <= 9999; ++n) {
      std::snprintf(name, sizeof name, "%s-screenshot-%03d.png", info_.name, n);
      if (access(name, F_OK) != 0) break;
    }
    int width = 0;
    int height = 0;
    ComposeScreenshot(ScreenshotPixels, &width, &height);
    if (WriteRgbPng(name, ScreenshotPixels, width, height))
      std::fprintf(stderr, "%s: screenshot saved as %s\n", info_.name, name);
    else
      std::fprintf(stderr, "%s: cannot write the screenshot %s\n", info_.name, name);
  }

  bool PageBlank() const {
    for (int cell = 0; cell < kTextRows * kTextColumns; ++cell) {
      const uint8_t character = Machine.textPage[cell * 2];
      if (character != ' ' && character != 0) return false;
    }
    return true;
  }

  // The final page stays, cursor blinking, until a key is pressed or the
  // window is closed. Ctrl+C also ends it.
  void Hold() {
    holding_ = true;
    SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);  // keys of the program's last moments
    Show();
    while (!closed_ && !holdOver_) {
      try {
        CheckInterrupt();
      } catch (...) {
        break;
      }
      Pump(true);
      if (ApplyScript() > 0 && Machine.port < 0x80) break;  // a scripted key went down
      ShowIfDue();
      SDL_WaitEventTimeout(nullptr, WakeAfter(Now() + frequency_ / 20));
    }
    holding_ = false;
  }

  void Close() {
    textures_.Close();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
    if (sdlStarted_) SDL_Quit();
    sdlStarted_ = false;
  }

  const ProgramInfo& info_;
  bool sdlStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  int windowWidth_ = 0;
  int windowHeight_ = 0;
  bool surfacePath_ = false;
  TextureView textures_;
  SurfaceView surfaces_;

  uint64_t frequency_ = 1;
  uint64_t start_ = 0;
  uint64_t period_ = 0;     // counts per frame, 0 unpaced
  uint64_t nextFrame_ = 0;  // when the next frame is due
  uint64_t gap_ = 0;        // least time between two redraws for display changes
  uint64_t lastShow_ = 0;
  bool dirty_ = false;
  bool shownCursor_ = false;
  long frames_ = 0;
  int idlePolls_ = 0;

  PcKeyboard keys_;
  bool swallowed_[SDL_NUM_SCANCODES] = {};  // host keys, kept from the program
  unsigned pumpNumber_ = 0;
  SDL_Event deferred_{};
  bool hasDeferred_ = false;

  ScriptPlayer script_;
  bool scripted_ = false;
  bool recording_ = false;
  bool closed_ = false;
  bool holding_ = false;
  bool holdOver_ = false;
};

}  // namespace

std::unique_ptr<Host> CreateWindowHost(const ProgramInfo& info, std::vector<ScriptEvent> script,
                                       std::string& error) {
  auto host = std::make_unique<WindowHost>(info, std::move(script));
  if (!host->Open(error)) return nullptr;
  return host;
}
