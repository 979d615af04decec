// The video capture's clock and picture: which machine state each video
// frame shows, drawn by the window's scaler into the encoder module's frame.
#include "capture/video_capture.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "audio/audio_output.h"
#include "capture/output_failure.h"
#include "capture/video_container.h"
#include "capture/video_encoder.h"
#include "capture/video_picture.h"
#include "machine/machine_state.h"
#include "machine/message_text.h"
#include "machine/program.h"
#include "machine/virtual_clock.h"

namespace {

constexpr auto kTicksPerSecondSigned = static_cast<int64_t>(kTicksPerSecond);
constexpr auto kTicksPerProgramFrame = static_cast<int64_t>(kTicksPerFrame);
// As in the window: the VGA cursor blinks every 8 frames of its 70 Hz.
constexpr auto kBlinkFrames = static_cast<int64_t>(kCursorBlinkFrames);
constexpr int kErrorSize = 512;

// What the last drawn frame showed: a frame showing the same is not drawn
// again, and the encoder may repeat it.
struct Shown {
  uint8_t screen[kScreenBytes];
  uint8_t palette[768];
  uint8_t textPage[sizeof Machine.textPage];
  uint8_t mode;
  int cursorRow;
  int cursorColumn;
  bool cursorVisible;
};

struct Capture {
  VideoSettings settings;
  VideoLayout layout{};
  const VideoEncoder* encoder = nullptr;
  bool open = false;
  bool failed = false;
  bool shownValid = false;
  int64_t frames = 0;
  bool progressShown = false;
  std::chrono::steady_clock::time_point started;
  std::chrono::steady_clock::time_point lastProgress;
};

Capture Video;
Shown LastShown;
char ErrorLine[kErrorSize];

// The module's full name beside this program: the same relative path leads
// to it from the build tree's programs and from the installed ones, so a
// moved installation still finds its own module. Empty without /proc.
std::string EncoderBesideProgram() {
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return "";
  std::string path(self, static_cast<size_t>(length));
  path.resize(path.rfind('/') + 1);
  return path + VIDEO_ENCODER_FROM_PROGRAM + "/" + kVideoEncoderModule;
}

// The encoder module, loaded on first use and kept.
const VideoEncoder* LoadEncoder(std::string& error) {
  static const VideoEncoder* encoder = nullptr;
  if (encoder != nullptr) return encoder;
  // By its full name: a run path would not reach a dlopen that a sanitizer
  // intercepts.
  const std::string beside = EncoderBesideProgram();
  void* module = beside.empty() ? nullptr : dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* reason = beside.empty() ? nullptr : dlerror();
    const std::string besideError = reason != nullptr ? reason : "this program's folder is unknown";
    module = dlopen(kVideoEncoderModule, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      error = "option --video-out: cannot load the video encoder: " + besideError;
      return nullptr;
    }
  }
  auto entry = reinterpret_cast<VideoEncoderEntry>(dlsym(module, kVideoEncoderEntry));
  if (entry == nullptr) {
    error = std::string("option --video-out: ") + kVideoEncoderModule + " is not the video encoder";
    return nullptr;
  }
  encoder = entry();
  return encoder;
}

double Seconds(int64_t frames) { return static_cast<double>(frames) / Video.settings.fps; }

// What an output failure names: the option and its file, and the
// encoder's reason when the system gave none.
std::string FailureWhat(int errnoValue) {
  std::string what = "--video-out " + Video.settings.path;
  return errnoValue != 0 ? what : what + " (" + ErrorLine + ")";
}

// A write error during the run: one line, the file kept as far as it got
// (a Matroska file plays up to there), and the run ends.
[[noreturn]] void FailDuringRun() {
  if (Video.progressShown) std::fputc('\n', stderr);
  const int errnoValue = Video.encoder->lastErrno();
  Video.encoder->abandon();
  Video.failed = true;
  Video.open = false;
  FailOutput(FailureWhat(errnoValue), errnoValue);
}

bool SameAsShown(bool cursorVisible) {
  const Shown& s = LastShown;
  return Video.shownValid && s.mode == Machine.mode && s.cursorVisible == cursorVisible &&
         s.cursorRow == Machine.cursorRow && s.cursorColumn == Machine.cursorColumn &&
         std::memcmp(s.palette, Machine.palette, sizeof s.palette) == 0 &&
         (Machine.mode == kTextMode
              ? std::memcmp(s.textPage, Machine.textPage, sizeof s.textPage) == 0
              : std::memcmp(s.screen, ScreenMemory, sizeof s.screen) == 0);
}

void RememberShown(bool cursorVisible) {
  Shown& s = LastShown;
  std::memcpy(s.screen, ScreenMemory, sizeof s.screen);
  std::memcpy(s.palette, Machine.palette, sizeof s.palette);
  std::memcpy(s.textPage, Machine.textPage, sizeof s.textPage);
  s.mode = Machine.mode;
  s.cursorRow = Machine.cursorRow;
  s.cursorColumn = Machine.cursorColumn;
  s.cursorVisible = cursorVisible;
  Video.shownValid = true;
}

void ShowProgress() {
  const auto now = std::chrono::steady_clock::now();
  if (now - Video.lastProgress < std::chrono::milliseconds(500)) return;
  Video.lastProgress = now;
  const double wall = std::chrono::duration<double>(now - Video.started).count();
  std::fprintf(stderr, "\r%s: %s: frame %lld, %.1f s, %.1fx real time ",
               Video.settings.programName, Video.settings.path.c_str(),
               static_cast<long long>(Video.frames), Seconds(Video.frames),
               wall > 0 ? Seconds(Video.frames) / wall : 0.0);
  Video.progressShown = true;
}

void EmitFrame() {
  Capture& c = Video;
  // The frame's moment on the program's clock decides the cursor.
  const int64_t programFrame = c.frames * kTicksPerSecondSigned / c.settings.fps / kTicksPerProgramFrame;
  const bool cursor = Machine.mode == kTextMode && (programFrame / kBlinkFrames) % 2 == 0;
  const bool repeat = SameAsShown(cursor);
  if (!repeat) {
    int pitch = 0;
    uint32_t* picture = c.encoder->picture(&pitch);
    if (picture == nullptr) {
      std::snprintf(ErrorLine, sizeof ErrorLine, "out of memory");
      FailDuringRun();
    }
    DrawVideoPicture(c.layout, cursor, picture, pitch);
    RememberShown(cursor);
  }
  if (!c.encoder->writeFrame(repeat, ErrorLine, sizeof ErrorLine)) FailDuringRun();
  ++c.frames;
  if (isatty(STDERR_FILENO)) ShowProgress();
}

// The size of what was written, said for a regular file only: a named
// pipe has none (and opening it to look would wait for a writer).
std::string WrittenSize(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return "";
  return ", " + std::to_string(static_cast<long long>(status.st_size)) + " bytes";
}

}  // namespace

bool StartVideoCapture(const VideoSettings& settings, std::string& error) {
  Video = Capture{};
  Video.settings = settings;
  const VideoContainer container = VideoContainerOf(settings.path);
  if (container == VideoContainer::kUnknown) {
    error = "option --video-out: unknown extension of \"" + settings.path + "\" (use " +
            kVideoExtensions + ")";
    return false;
  }
  Video.encoder = LoadEncoder(error);
  if (Video.encoder == nullptr) return false;
  Video.layout = LayOutVideo(settings.width, settings.height, settings.squareAspect);
  VideoEncoderSettings encoder{};
  encoder.path = settings.path.c_str();
  encoder.container = container == VideoContainer::kMp4    ? kVideoEncoderMp4
                      : container == VideoContainer::kWebm ? kVideoEncoderWebm
                                                           : kVideoEncoderMkv;
  encoder.width = settings.width;
  encoder.height = settings.height;
  encoder.fps = settings.fps;
  encoder.sampleAspect[0] = Video.layout.sampleAspect[0];
  encoder.sampleAspect[1] = Video.layout.sampleAspect[1];
  encoder.withAudio = settings.withAudio ? 1 : 0;
  encoder.audioRate = kMusicRate;
  // A named pipe would make the encoder's open wait for a reader forever:
  // one without a reader is refused, one with a reader is held open here
  // until the encoder has it. (The command line refuses an .mp4 there.)
  int pipe = -1;
  struct stat status {};
  if (stat(settings.path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode)) {
    pipe = open(settings.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (pipe < 0) {
      error = "option --video-out: cannot write " + settings.path + ": " +
              OutputOpenProblem(errno);
      return false;
    }
  }
  const bool opened = Video.encoder->open(&encoder, ErrorLine, sizeof ErrorLine) != 0;
  if (pipe >= 0) close(pipe);
  if (!opened) {
    error = std::string("option --video-out: ") + ErrorLine;
    return false;
  }
  // The first frame shows the progress line at once, then twice a second.
  Video.started = std::chrono::steady_clock::now();
  Video.lastProgress = {};
  Video.open = true;
  return true;
}

bool VideoCaptureOpen() { return Video.open; }

void CancelVideoCapture() {
  if (!Video.open) return;
  Video.encoder->abandon();
  Video.open = false;
  struct stat status {};
  if (stat(Video.settings.path.c_str(), &status) == 0 && S_ISREG(status.st_mode))
    unlink(Video.settings.path.c_str());
}

void AdvanceVideoCapture(uint64_t ticks) {
  if (!Video.open) return;
  // Frame k shows the moment k / fps seconds: every frame before `ticks`.
  while (Video.frames * kTicksPerSecondSigned < static_cast<int64_t>(ticks) * Video.settings.fps)
    EmitFrame();
}

void CaptureVideoAudio(const int16_t* samples, int frames) {
  if (!Video.open) return;
  if (!Video.encoder->writeAudio(samples, frames, ErrorLine, sizeof ErrorLine)) FailDuringRun();
}

bool FinishVideoCapture(uint64_t ticks) {
  if (Video.failed) return false;
  if (!Video.open) return true;
  try {
    AdvanceVideoCapture(ticks);
  } catch (...) {
    return false;  // said and closed by FailDuringRun
  }
  Video.open = false;
  const char* clear = Video.progressShown ? "\r\x1b[K" : "";
  if (!Video.encoder->finish(ErrorLine, sizeof ErrorLine)) {
    std::fputs(clear, stderr);
    Video.failed = true;
    ReportOutputFailure(FailureWhat(Video.encoder->lastErrno()), Video.encoder->lastErrno());
    return false;
  }
  const VideoSettings& s = Video.settings;
  std::fprintf(stderr, "%s%s: wrote %s: %lld frames at %d fps, %.3f s, %dx%d%s\n", clear,
               s.programName, Printable(s.path).c_str(), static_cast<long long>(Video.frames), s.fps,
               Seconds(Video.frames), s.width, s.height, WrittenSize(s.path).c_str());
  return true;
}
