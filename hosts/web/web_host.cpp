// The page's host: the picture and the text page are drawn into the page's
// canvas (web_canvas.cpp), DOM keys arrive through web_keys.cpp,
// frames are paced at 70 a second by the browser's timers, and the music
// plays through Web Audio (web_audio.cpp). Emscripten's Asyncify lets the
// programs' blocking loops yield to the browser with emscripten_sleep and
// carry on where they were.
//
// In the page's test mode the host runs on the headless host's virtual
// clock and key script instead, drawing every frame, so that the page's
// picture can be compared with a native shot of the same frame.
#include <emscripten.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "audio/audio_output.h"
#include "capture/recorder.h"
#include "harness/display_host.h"
#include "harness/headless_host.h"
#include "harness/idle_polls.h"
#include "harness/key_script.h"
#include "harness/options.h"
#include "hosts/web/web_audio.h"
#include "hosts/web/web_canvas.h"
#include "hosts/web/web_console.h"
#include "machine/exit_status.h"
#include "machine/machine_state.h"
#include "machine/virtual_clock.h"

namespace {

// A loop that polls the port this often without presenting is waiting: it
// sleeps between polls instead of spinning.
constexpr int kIdlePolls = 8;
// The VGA cursor blinks every 8 frames of its 70 Hz refresh.
constexpr double kBlinkMilliseconds = kCursorBlinkFrames * 1000.0 / kFramesPerSecond;
// After a stall this long (in frames) the schedule starts afresh.
constexpr int kStallFrames = 4;

}  // namespace

EM_JS(void, JsProgramEnded, (int status), { Module['web']['ended'](status); });

EM_JS(int, JsVirtualClock, (), { return Module['web']['virtualClock'] ? 1 : 0; });

namespace {

class WebHost final : public Host {
 public:
  bool Open(const ProgramInfo& info, std::vector<ScriptEvent> script, std::string& error) {
    if (JsVirtualClock() != 0) {
      clock_ = CreateHeadlessHost(info, std::move(script), error);
      if (clock_ == nullptr) return false;
    } else {
      // As in the window, a key script plays in real time and the recorder
      // takes the frames as they are shown.
      scripted_ = !HostOptions.keysPath.empty();
      script_.Load(std::move(script));
      recording_ = Recording();
      if (!HostOptions.mute) StartAudioDevice(HostOptions.opl);
      period_ = HostOptions.fps > 0 ? 1000.0 / HostOptions.fps : 0;
      start_ = emscripten_get_now();
      StartWebConsole();
    }
    Draw();
    return true;
  }

  void OnPresent() override {
    idlePolls_.Reset();
    ++frames_;
    if (clock_ != nullptr) {
      Draw();
      emscripten_sleep(0);
      clock_->OnPresent();
      return;
    }
    Pace();
    Draw();
    if (recording_) RecordFrame(frames_);
    if (HostOptions.maxFrames != 0 && frames_ >= HostOptions.maxFrames) EndProgram(kExitNormal);
    script_.MarkFrame();
    ApplyScript(true);
  }

  void OnDisplayChange() override { dirty_ = true; }

  void OnPoll() override {
    if (clock_ != nullptr) {
      clock_->OnPoll();
      return;
    }
    const bool idle = idlePolls_.Poll();
    if (idle) {
      DrawIfDue();
      emscripten_sleep(1);
    }
    ApplyScript(!idle);
  }

  void WaitForKeystroke() override {
    idlePolls_.Reset();
    DrawIfDue();
    if (clock_ != nullptr) {
      clock_->WaitForKeystroke();
      return;
    }
    emscripten_sleep(10);
    ApplyScript();
  }

  void Wait(uint16_t ms) override {
    idlePolls_.Reset();
    if (clock_ != nullptr) {
      clock_->Wait(ms);
      DrawIfDue();
      return;
    }
    const double deadline = emscripten_get_now() + ms;
    DrawIfDue();
    for (double now = emscripten_get_now(); now < deadline; now = emscripten_get_now()) {
      emscripten_sleep(static_cast<unsigned>(deadline - now));
      ApplyScript();
      DrawIfDue();
    }
  }

  int Finish(int status) override {
    if (clock_ != nullptr) clock_->Finish(status);
    if (recording_) FinishRecorder(frames_, status);
    ShutdownAudio();
    finished_ = true;
    Draw();
    JsProgramEnded(status);
    return status;
  }

 private:
  // Frames follow each other at the set rate from the previous frame's
  // time; the browser gets control between any two.
  void Pace() {
    const double now = emscripten_get_now();
    if (period_ == 0) {
      emscripten_sleep(0);
      return;
    }
    if (nextFrame_ == 0 || now > nextFrame_ + kStallFrames * period_) nextFrame_ = now;
    emscripten_sleep(now < nextFrame_ ? static_cast<unsigned>(nextFrame_ - now) : 0);
    nextFrame_ += period_;
  }

  // Scripted keys due by now (the script counts 70000 ticks a second). Like
  // a real key, a scripted tap stays down until the next frame.
  void ApplyScript(bool holdTaps = false) {
    if (!scripted_ || script_.Exhausted()) return;
    const double elapsed = emscripten_get_now() - start_;
    script_.ApplyUntil(static_cast<uint64_t>(elapsed * kTicksPerMillisecond), holdTaps);
  }

  // The cursor shows in text mode while the program runs, blinking; on the
  // virtual clock it stays on, as in the headless host's shots.
  bool CursorOn() const {
    if (Machine.mode != kTextMode || finished_) return false;
    if (clock_ != nullptr) return true;
    return static_cast<long>((emscripten_get_now() - start_) / kBlinkMilliseconds) % 2 == 0;
  }

  void DrawIfDue() {
    if (dirty_ || CursorOn() != shownCursor_) Draw();
  }

  void Draw() {
    shownCursor_ = CursorOn();
    DrawCanvas(shownCursor_, frames_);
    dirty_ = false;
  }

  std::unique_ptr<Host> clock_;  // the virtual clock of the page's test mode
  ScriptPlayer script_;
  bool scripted_ = false;
  bool recording_ = false;
  double period_ = 0;            // milliseconds per frame, 0 unpaced
  double nextFrame_ = 0;
  double start_ = 0;
  long frames_ = 0;
  IdlePolls idlePolls_{kIdlePolls};
  bool dirty_ = false;
  bool shownCursor_ = false;
  bool finished_ = false;
};

}  // namespace

// In the browser the page's canvas takes the window's place.
std::unique_ptr<Host> CreateDisplayHost(const ProgramInfo& info, std::vector<ScriptEvent> script,
                                        std::string& error) {
  auto host = std::make_unique<WebHost>();
  if (!host->Open(info, std::move(script), error)) return nullptr;
  return host;
}
