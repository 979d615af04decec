// The browser edition has no video capture: --video-out says so before
// anything runs, and the headless host's calls do nothing.
#include "capture/video_capture.h"

bool StartVideoCapture(const VideoSettings&, std::string& error) {
  error = "option --video-out: this build has no video capture";
  return false;
}

bool VideoCaptureOpen() { return false; }

void CancelVideoCapture() {}

void AdvanceVideoCapture(uint64_t) {}

void CaptureVideoAudio(const int16_t*, int) {}

bool FinishVideoCapture(uint64_t) { return true; }
