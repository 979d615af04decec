// The page's sound: Web Audio pulls blocks of samples from the same player
// as the desktop's audio callback, at the rate of the page's audio context.
// The pull runs on the page's only thread, between the program's steps, so
// the program's posts to the player need no lock.
#include "hosts/web/web_audio.h"

#include <emscripten.h>

#include <cstdio>
#include <cstring>

#include "audio/audio_output.h"

namespace {

// Larger than any block the page asks for.
constexpr int kMaxBlockFrames = 16384;
int16_t Block[kMaxBlockFrames * 2];
bool Open = false;

void CloseAudioDevice();

// The pull runs on the page's only thread: no lock is needed.
class PageOutput final : public AudioOutput {
 public:
  void Close() override { CloseAudioDevice(); }
};
PageOutput Output;

}  // namespace

// The page's audio context, running after the user's gesture: its sample
// rate, or 0 when the browser gives no sound.
EM_JS(int, JsAudioRate, (), {
  var web = Module['web'];
  return web && web['audioRate'] ? web['audioRate']() : 0;
});

EM_JS(void, JsConnectAudio, (), {
  Module['web']['connectAudio'](function(frames) {
    var at = Module['_WebRenderAudio'](frames) >> 1;
    return HEAP16.subarray(at, at + frames * 2);
  });
});

EM_JS(void, JsDisconnectAudio, (), {
  var web = Module['web'];
  if (web && web['disconnectAudio']) web['disconnectAudio']();
});

extern "C" EMSCRIPTEN_KEEPALIVE int16_t* WebRenderAudio(int frames) {
  if (frames > kMaxBlockFrames) frames = kMaxBlockFrames;
  if (Open)
    RenderMusic(Block, frames);
  else
    std::memset(Block, 0, sizeof(int16_t) * 2 * static_cast<size_t>(frames));
  return Block;
}

bool StartAudioDevice(OplEmulator emulator) {
  if (Open) return true;
  const int rate = JsAudioRate();
  if (rate <= 0) {
    std::fprintf(stderr, "No sound: the browser gives no audio. Running silently.\n");
    return false;
  }
  OpenMusicPlayer(rate, emulator);
  Open = true;
  InstallAudioOutput(&Output);
  JsConnectAudio();
  return true;
}

namespace {

void CloseAudioDevice() {
  if (!Open) return;
  JsDisconnectAudio();
  Open = false;
}

}  // namespace
