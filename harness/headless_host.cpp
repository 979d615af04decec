#include "harness/headless_host.h"

#include <cstdio>

#include "audio/audio_output.h"
#include "capture/audio_capture.h"
#include "capture/recorder.h"
#include "capture/video_capture.h"
#include "harness/idle_polls.h"
#include "harness/key_script.h"
#include "harness/options.h"
#include "machine/exit_status.h"
#include "machine/program.h"
#include "machine/virtual_clock.h"

namespace {

// A loop that polls the port this often without presenting is waiting
// for a key: the clock then jumps to the next scripted event.
constexpr int kIdlePolls = 8;
// Without --max-frames, a run whose key script is used up (or that has
// none) ends with status 3 once this much virtual time has passed since
// the last scripted event: a program that keeps presenting (a main loop,
// a tick list) waits for a key that can no longer come. 60 s is far longer
// than anything the programs do by themselves after a key.
constexpr uint64_t kIdleLimitSeconds = 60;
constexpr uint64_t kIdleLimitTicks = kIdleLimitSeconds * 1000 * kTicksPerMillisecond;

class HeadlessHost final : public Host {
 public:
  explicit HeadlessHost(std::vector<ScriptEvent> script) { script_.Load(std::move(script)); }

  // Every file is opened before the first is emptied: the WAV as it is,
  // then the video, whose encoder is the last that may refuse.
  bool Start(std::string& error) {
    const std::string& wav = HostOptions.audioOutPath;
    if (!wav.empty() && !OpenAudioCaptureFile(wav, error)) return false;
    if (!HostOptions.videoOutPath.empty() && !StartVideo(error)) {
      DropAudioCaptureFile();
      return false;
    }
    const bool video = VideoCaptureOpen();
    if ((!HostOptions.audioOutPath.empty() || video) && !HostOptions.mute &&
        !StartAudioCapture(HostOptions.audioOutPath, error, HostOptions.opl,
                           video ? CaptureVideoAudio : nullptr)) {
      CancelVideoCapture();
      return false;
    }
    script_.ApplyUntil(0);
    return true;
  }

  void OnPresent() override {
    CheckInterrupt();
    ++frames_;
    idlePolls_.Reset();
    Advance(clock_ + kTicksPerFrame);
    RecordFrame(frames_);
    script_.ApplyUntil(clock_);
    if (HostOptions.maxFrames != 0 && frames_ >= HostOptions.maxFrames) EndProgram(kExitNormal);
    CheckIdleLimit();
  }

  void OnDisplayChange() override {}

  void OnPoll() override {
    CheckInterrupt();
    if (idlePolls_.Poll()) {
      idlePolls_.Reset();
      JumpToNextEvent();
    }
  }

  void WaitForKeystroke() override {
    CheckInterrupt();
    JumpToNextEvent();
  }

  void Wait(uint16_t ms) override {
    CheckInterrupt();
    Advance(clock_ + ms * kTicksPerMillisecond);
    script_.ApplyUntil(clock_);
    CheckIdleLimit();
  }

  int Finish(int status) override {
    // The video and the WAV first: their failure changes the status the
    // dump records. The video has all its sound already.
    FinishVideoCapture(clock_);
    ShutdownAudio();
    FinishRecorder(frames_, status);
    return status;
  }

 private:
  // The video's frames up to `to` show the machine as it is now, before
  // the clock moves on.
  void Advance(uint64_t to) {
    AdvanceVideoCapture(to);
    clock_ = to;
    AdvanceAudioCapture(clock_);
  }

  bool StartVideo(std::string& error) {
    VideoSettings settings;
    settings.path = HostOptions.videoOutPath;
    settings.width = HostOptions.videoWidth;
    settings.height = HostOptions.videoHeight;
    settings.fps = HostOptions.videoFps;
    settings.squareAspect = HostOptions.squareAspect;
    settings.withAudio = !HostOptions.mute;
    settings.programName = CommandName();
    return StartVideoCapture(settings, error);
  }

  // A program that goes on by itself after the script is used up gets the
  // idle stretch; one that still runs then waits for input.
  void CheckIdleLimit() {
    if (HostOptions.maxFrames != 0 || !script_.Exhausted()) return;
    if (clock_ < script_.LastTime() + kIdleLimitTicks) return;
    std::fprintf(stderr,
                 "%s: no key for %llu s of virtual time after the key script was used up (frame %ld); "
                 "the program waits for input that cannot come\n",
                 CommandName(), static_cast<unsigned long long>(kIdleLimitSeconds), frames_);
    EndProgram(kExitWaitsForInput);
  }

  // The program waits for input: move the clock on to the next event, or
  // end the run when the script has nothing more to give.
  void JumpToNextEvent() {
    if (script_.Exhausted()) {
      std::fprintf(stderr, "%s: the key script is used up at frame %ld while the program waits for a key\n",
                   CommandName(), frames_);
      EndProgram(kExitWaitsForInput);
    }
    if (script_.NextTime() > clock_) Advance(script_.NextTime());
    script_.ApplyUntil(clock_);
  }

  ScriptPlayer script_;
  uint64_t clock_ = 0;
  long frames_ = 0;
  IdlePolls idlePolls_{kIdlePolls};
};

}  // namespace

std::unique_ptr<Host> CreateHeadlessHost(const ProgramInfo&, std::vector<ScriptEvent> script,
                                         std::string& error) {
  auto host = std::make_unique<HeadlessHost>(std::move(script));
  if (!host->Start(error)) return nullptr;
  return host;
}
