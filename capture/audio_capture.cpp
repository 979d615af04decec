// The headless host's sound: the player renders in virtual time into a
// 16-bit stereo WAV file and to the video capture, the same samples for
// both. At clock `ticks` (1/70000 s) exactly floor(ticks * rate / 70000)
// frames have been rendered, so the same run always gives the same file.
#include "capture/audio_capture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/audio_output.h"
#include "capture/output_failure.h"
#include "machine/virtual_clock.h"

namespace {

constexpr int kBlockFrames = 1024;

bool Rendering = false;
std::FILE* Wav = nullptr;
std::string WavCreated;  // made by this run: a run that does not start removes it
AudioListener Listener = nullptr;
std::string WavPath;
uint64_t FramesWritten = 0;
int16_t Block[kBlockFrames * 2];
unsigned char Bytes[kBlockFrames * 4];

void Put32(unsigned char* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

void Put16(unsigned char* at, uint16_t value) {
  at[0] = static_cast<unsigned char>(value);
  at[1] = static_cast<unsigned char>(value >> 8);
}

bool WriteHeader(uint64_t frames) {
  unsigned char h[kWavHeaderBytes];
  return MakeWavHeader(frames, kMusicRate, h) && std::fwrite(h, 1, kWavHeaderBytes, Wav) == kWavHeaderBytes;
}

std::string WavWhat() { return "--audio-out " + WavPath; }

void FinishAudioCapture();

// The capture renders on the program's own thread, between its steps.
class CaptureOutput final : public AudioOutput {
 public:
  void Close() override { FinishAudioCapture(); }
};
CaptureOutput Output;

}  // namespace

bool MakeWavHeader(uint64_t frames, uint32_t rate, unsigned char h[kWavHeaderBytes]) {
  if (frames > kWavFramesLimit) return false;
  const auto dataBytes = static_cast<uint32_t>(frames * 4);
  // The chunk tags are four bytes without a NUL, as the format has them.
  std::memcpy(h, "RIFF", 4);  // NOLINT(bugprone-not-null-terminated-result)
  Put32(h + 4, 36 + dataBytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);  // NOLINT(bugprone-not-null-terminated-result)
  Put32(h + 16, 16);
  Put16(h + 20, 1);  // PCM
  Put16(h + 22, 2);  // stereo
  Put32(h + 24, rate);
  Put32(h + 28, rate * 4);
  Put16(h + 32, 4);
  Put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);  // NOLINT(bugprone-not-null-terminated-result)
  Put32(h + 40, dataBytes);
  return true;
}

bool OpenAudioCaptureFile(const std::string& path, std::string& error) {
  if (Wav != nullptr) return true;
  std::string problem;
  Wav = OpenOutputFile(path, WavCreated, problem);
  if (Wav == nullptr) {
    error = "option --audio-out: cannot write " + path + ": " + problem;
    return false;
  }
  WavPath = path;
  return true;
}

void DropAudioCaptureFile() { DropOutputFile(Wav, WavCreated); }

bool StartAudioCapture(const std::string& path, std::string& error, OplEmulator emulator,
                       AudioListener listener) {
  if (Rendering) return true;
  if (!path.empty()) {
    if (!OpenAudioCaptureFile(path, error)) return false;
    // What the file held goes only now, and the sizes are filled in when
    // the capture ends.
    if (!EmptyOutputFile(Wav)) ReportOutputFailure(WavWhat(), errno);
    WriteHeader(0);
  }
  Listener = listener;
  Rendering = true;
  FramesWritten = 0;
  OpenMusicPlayer(kMusicRate, emulator);
  InstallAudioOutput(&Output);
  return true;
}

void AdvanceAudioCapture(uint64_t ticks) {
  if (!Rendering) return;
  uint64_t target = ticks * kMusicRate / kTicksPerSecond;
  while (FramesWritten < target) {
    uint64_t left = target - FramesWritten;
    int frames = left < kBlockFrames ? static_cast<int>(left) : kBlockFrames;
    RenderMusic(Block, frames);
    if (Wav != nullptr) {
      // The file takes what fits; past that its sizes would wrap.
      const bool full = FramesWritten + static_cast<uint64_t>(frames) > kWavFramesLimit;
      const int fit = full ? static_cast<int>(kWavFramesLimit - FramesWritten) : frames;
      for (int i = 0; i < fit * 2; ++i) Put16(Bytes + 2 * i, static_cast<uint16_t>(Block[i]));
      // A full disk ends the run here, not silently at its end.
      if (std::fwrite(Bytes, 4, static_cast<size_t>(fit), Wav) != static_cast<size_t>(fit))
        FailOutput(WavWhat(), errno);
      if (full) {
        FramesWritten += static_cast<uint64_t>(fit);
        char reason[96];
        std::snprintf(reason, sizeof reason, "a WAV file holds at most 4 GiB, %llu s of the music",
                      static_cast<unsigned long long>(kWavFramesLimit / kMusicRate));
        FailOutput(WavWhat(), std::string(reason));
      }
    }
    if (Listener != nullptr) Listener(Block, frames);
    FramesWritten += static_cast<uint64_t>(frames);
  }
}

namespace {

void FinishAudioCapture() {
  if (!Rendering) return;
  Rendering = false;
  Listener = nullptr;
  if (Wav == nullptr) return;
  errno = 0;
  bool written = std::fflush(Wav) == 0;
  // A pipe keeps the header as it was streamed; a file gets its sizes.
  if (written && std::fseek(Wav, 0, SEEK_SET) == 0)
    written = WriteHeader(FramesWritten) && std::fflush(Wav) == 0;
  else if (written && errno != ESPIPE)
    written = false;
  const int error = errno;
  if (std::fclose(Wav) != 0 || !written) ReportOutputFailure(WavWhat(), written ? errno : error);
  Wav = nullptr;
}

}  // namespace
