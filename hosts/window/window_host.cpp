// The windowed host: the machine shown in an SDL2 window, keys from SDL's
// key events, time from the real clock. It joins the window's parts: the
// clock and pacing (frame_clock.h), the input (input.h), the window and its
// view (display.h) and the held page (hold.h).
//
// A --keys script applies its events by real elapsed time since the window
// opened (one frame time is 1/70 s, as in the headless host).
#include <SDL.h>

#include <string>
#include <vector>

#include "audio/audio_output.h"
#include "capture/recorder.h"
#include "harness/display_host.h"
#include "harness/idle_polls.h"
#include "harness/key_script.h"
#include "harness/options.h"
#include "hosts/window/audio_device.h"
#include "hosts/window/display.h"
#include "hosts/window/frame_clock.h"
#include "hosts/window/hold.h"
#include "hosts/window/input.h"
#include "machine/exit_status.h"
#include "machine/machine_state.h"
#include "machine/program.h"

namespace {

// A loop that polls the port this often without presenting is waiting for a
// key: from then on each poll sleeps a millisecond instead of spinning.
constexpr int kIdlePolls = 4;
// The reader writes 256 palette entries per fade step; draw at most this
// often for such writes.
constexpr int kRedrawGapMicroseconds = 5000;
// How often a loop that waits for events looks at its state at the least,
// and the longest a key waits to be taken in by such a loop.
constexpr int kEventWaitsPerSecond = 20;
constexpr int kKeyWaitMs = 10;

class WindowHost final : public Host, private HoldLoop {
 public:
  WindowHost(const ProgramInfo& info, std::vector<ScriptEvent> script) : info_(info) {
    scripted_ = !HostOptions.keysPath.empty();
    script_.Load(std::move(script));
    recording_ = Recording();
  }

  bool Open(std::string& error) {
    const WindowSettings settings{info_.name, info_.title, HostOptions.scale,
                                  HostOptions.squareAspect, HostOptions.fullscreen};
    if (!display_.Open(settings, error)) return false;
    SDL_StartTextInput();
    StartFrameClock(clock_, SDL_GetPerformanceFrequency(), Now(), HostOptions.fps);
    gap_ = clock_.frequency * kRedrawGapMicroseconds / 1000000;
    if (!HostOptions.mute) StartAudioDevice(HostOptions.opl);
    clock_.start = Now();
    Show();
    return true;
  }

  void OnPresent() override {
    CheckInterrupt();
    idlePolls_.Reset();
    if (const uint64_t delay = FrameDelay(clock_, Now()); delay > 0) SleepCounts(clock_, delay);
    Show();
    ++frames_;
    if (recording_) RecordFrame(frames_);
    if (HostOptions.maxFrames != 0 && frames_ >= HostOptions.maxFrames) {
      closed_ = true;
      EndProgram(kExitNormal);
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
    const bool idle = idlePolls_.Poll();
    if (idle) SleepCounts(clock_, clock_.frequency / 1000);
    Pump(idle);
    ApplyScript(!idle);
    ShowIfDue();
  }

  void WaitForKeystroke() override {
    CheckInterrupt();
    idlePolls_.Reset();
    if (dirty_) Show();
    while (Machine.typeAheadCount == 0) {
      Pump(true);
      ApplyScript();
      CheckInterrupt();
      ShowIfDue();
      if (Machine.typeAheadCount != 0) break;
      WaitForEvents();
    }
  }

  void Wait(uint16_t ms) override {
    CheckInterrupt();
    idlePolls_.Reset();
    const uint64_t deadline = Now() + clock_.frequency * ms / 1000;
    if (dirty_) Show();
    for (;;) {
      Pump(true);
      ApplyScript();
      CheckInterrupt();
      ShowIfDue();
      const uint64_t now = Now();
      if (now >= deadline) break;
      if (deadline - now > 2 * clock_.frequency / 1000)
        SleepForEvents(WakeAfter(deadline - clock_.frequency / 1000));
      else
        SleepCounts(clock_, deadline - now);
    }
  }

  int Finish(int status) override {
    if (recording_) FinishRecorder(frames_, status);
    recording_ = false;
    ShutdownAudio();
    if (display_.IsOpen() && !closed_ && !IsInterruptStatus(status) && !HostOptions.noHold &&
        Machine.mode == kTextMode && !TextPageBlank()) {
      input_.holding = true;
      SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);  // keys of the program's last moments
      Show();
      status = HoldFinalPage(CommandName(), display_, *this, status);
      if (signalStatus_ != 0) status = signalStatus_;
      input_.holding = false;
    }
    SDL_StopTextInput();
    display_.Close();
    return status;
  }

 private:
  static uint64_t Now() { return SDL_GetPerformanceCounter(); }

  // One turn of the held page's loop.
  HoldEnd Turn() override {
    try {
      CheckInterrupt();
    } catch (const ProgramEnd& end) {
      signalStatus_ = end.status;  // SIGTERM and SIGHUP keep their own status
      return HoldEnd::Interrupt;
    }
    Pump(true);
    if (holdEnd_ != HoldEnd::None) return holdEnd_;
    if (ApplyScript() > 0 && Machine.port < 0x80) return HoldEnd::Key;  // a scripted key went down
    ShowIfDue();
    return HoldEnd::None;
  }

  void WaitForEvents() override {
    SleepForEvents(WakeAfter(Now() + clock_.frequency / kEventWaitsPerSecond));
  }

  // Sleeps `ms`, but no longer than a key may wait to be seen. Not
  // SDL_WaitEventTimeout: SDL 2.26 wakes such a wait through a second X
  // connection, even once the window is being destroyed, and that ends
  // the process with an X error when a key has just ended the held page.
  static void SleepForEvents(int ms) { SDL_Delay(static_cast<Uint32>(ms < kKeyWaitMs ? ms : kKeyWaitMs)); }

  // Milliseconds to sleep for events: until `until`, but wake for the
  // next cursor blink, the next scripted key and the pointer's hiding.
  int WakeAfter(uint64_t until) const {
    const uint64_t now = Now();
    if (Machine.mode == kTextMode) {
      const uint64_t blink = NextBlinkAt(clock_, now);
      if (blink < until) until = blink;
    }
    if (scripted_ && !script_.Exhausted()) {
      const uint64_t event = CountsAtScriptTicks(clock_, script_.NextTime());
      if (event < until) until = event;
    }
    return EventWaitMilliseconds(clock_, now, until);
  }

  bool CursorOn() const { return Machine.mode == kTextMode && CursorShownAt(clock_, Now()); }

  void Show() {
    const bool cursor = CursorOn();
    display_.Draw(cursor);
    shownCursor_ = cursor;
    lastShow_ = Now();
    dirty_ = false;
  }

  void ShowIfDue() {
    if ((dirty_ && Now() - lastShow_ >= gap_) || CursorOn() != shownCursor_) Show();
    display_.HideIdlePointer(SDL_GetTicks64());
  }

  // Returns how many scripted events were applied. Like a real key, a
  // scripted tap stays down until the next frame, or until the program has
  // polled a while, however late the frame comes.
  int ApplyScript(bool holdTaps = false) {
    if (!scripted_ || script_.Exhausted()) return 0;
    return script_.ApplyUntil(ScriptTicksAt(clock_, Now()), holdTaps);
  }

  // Takes in the window's events; a quick tap's release may wait for the
  // next batch that releases it (input.h).
  void Pump(bool releaseDeferred) {
    BeginEventBatch(input_, releaseDeferred);
    SDL_Event event;
    while (NextEvent(input_, &event)) Handle(event);
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        WindowClosed();
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          WindowClosed();
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          ReleaseAllKeys(input_);
        } else {
          display_.WindowEvent(event.window);
          dirty_ = true;
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        display_.RenderReset(event.type == SDL_RENDER_DEVICE_RESET);
        dirty_ = true;
        break;
      case SDL_MOUSEMOTION:
        display_.PointerMoved(SDL_GetTicks64());
        break;
      case SDL_KEYDOWN:
        HostKeyDown(KeyDown(input_, event.key));
        break;
      case SDL_KEYUP:
        KeyUp(input_, event.key);
        break;
      case SDL_TEXTINPUT:
        TextInput(input_, event.text.text);
        break;
      default:
        break;
    }
  }

  void HostKeyDown(HostKey key) {
    switch (key) {
      case HostKey::ToggleFullscreen:
        display_.ToggleFullscreen();
        dirty_ = true;
        break;
      case HostKey::Screenshot:
        display_.SaveScreenshot();
        break;
      case HostKey::Interrupt:
        if (input_.holding)
          holdEnd_ = HoldEnd::Interrupt;
        else
          EndProgram(kExitInterrupt);
        break;
      case HostKey::EndHold:
        if (holdEnd_ == HoldEnd::None) holdEnd_ = HoldEnd::Key;
        break;
      case HostKey::None:
        break;
    }
  }

  void WindowClosed() {
    closed_ = true;
    if (input_.holding)
      holdEnd_ = HoldEnd::Closed;
    else
      EndProgram(kExitNormal);
  }

  const ProgramInfo& info_;
  WindowDisplay display_;
  WindowInput input_;
  FrameClock clock_;
  uint64_t gap_ = 0;  // least time between two redraws for display changes
  uint64_t lastShow_ = 0;
  bool dirty_ = false;
  bool shownCursor_ = false;
  long frames_ = 0;
  IdlePolls idlePolls_{kIdlePolls};

  ScriptPlayer script_;
  bool scripted_ = false;
  bool recording_ = false;
  bool closed_ = false;
  HoldEnd holdEnd_ = HoldEnd::None;
  int signalStatus_ = 0;  // the status of a signal that ended the held page
};

}  // namespace

std::unique_ptr<Host> CreateDisplayHost(const ProgramInfo& info, std::vector<ScriptEvent> script,
                                        std::string& error) {
  auto host = std::make_unique<WindowHost>(info, std::move(script));
  if (!host->Open(error)) return nullptr;
  return host;
}
