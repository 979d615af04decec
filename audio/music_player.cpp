#include "audio/music_player.h"

#include <adplug/emuopl.h>
#include <adplug/hsc.h>
#include <adplug/nemuopl.h>
#include <adplug/wemuopl.h>
#include <binstr.h>

#include <cstring>
#include <new>
#include <string>

#include "audio/dc_blocker.h"
#include "audio/music_player_probe.h"
#include "audio/opl_fade.h"

namespace {

// The loader asks the provider for a file by name; ours hands out the song
// the program gave, from memory. The stream lives in fixed storage, so
// loading allocates nothing.
class SongProvider : public CFileProvider {
 public:
  binistream* open(std::string) const override {
    return new (streamStorage_) binisstream(const_cast<uint8_t*>(song_), size_);
  }
  void close(binistream* stream) const override {
    if (stream != nullptr) stream->~binistream();
  }
  void Set(const uint8_t* song, size_t size) {
    song_ = song;
    size_ = static_cast<unsigned long>(size);  // a song is small; Windows' long is 32 bits
  }

 private:
  alignas(binisstream) mutable unsigned char streamStorage_[sizeof(binisstream)] = {};
  const uint8_t* song_ = nullptr;
  unsigned long size_ = 0;
};

// The name only has to end in .hsc: the loader picks its format by it.
const char kSongName[] = "song.hsc";
// After this many fade steps every heard operator is at the chip's lowest
// level; the next tick ends the song.
constexpr int kFadeSteps = 63;
constexpr int kQueueLength = 8;
// A tick lasts rate / 18.2 samples: ten times the rate over 182.
constexpr int kTicksPerTenSeconds = 182;
// The longest tick of the highest rate a device may give (192 kHz).
constexpr int kMaxTickFrames = 192000 * 10 / kTicksPerTenSeconds + 1;

struct QueuedCommand {
  MusicCommand command;
  const uint8_t* song;
  size_t size;
};

// The player leaves some of its fields unset until a song uses them (the
// frequency a key-off writes back, for one); built in zeroed storage it
// sounds the same on every run.
constexpr size_t Larger(size_t a, size_t b) { return a > b ? a : b; }
constexpr size_t kChipBytes = Larger(sizeof(CNemuopl), Larger(sizeof(CWemuopl), sizeof(CEmuopl)));
constexpr size_t kChipAlign =
    Larger(alignof(CNemuopl), Larger(alignof(CWemuopl), alignof(CEmuopl)));
alignas(kChipAlign) unsigned char ChipStorage[kChipBytes];
alignas(ChscPlayer) unsigned char PlayerStorage[sizeof(ChscPlayer)];
Copl* Chip = nullptr;
// The player writes to the chip through the fade.
FadingOpl FadeLayer;
ChscPlayer* Player = nullptr;
DcBlocker OutputStage;
// MAME's core renders twice as loud as the other two: halved, every
// choice plays at the same level.
int OutputShift = 0;
SongProvider Provider;
int Rate = 0;

QueuedCommand Queue[kQueueLength];
int QueueCount = 0;

const uint8_t* LoadedSong = nullptr;
bool Playing = false;
int SamplesToTick = 0;
int TickRemainder = 0;
int TickLength = 0;
// The fade: pending until the next tick, then one level step per tick.
bool FadePending = false;
bool Fading = false;

MusicPlayerActivity Activity;

void ResetFade() {
  FadePending = false;
  Fading = false;
  FadeLayer.SetFadeSteps(0);
}

void Silence() {
  Playing = false;
  ResetFade();
  FadeLayer.init();
  ResetDcBlocker(OutputStage, Rate);
}

Copl* BuildChip(OplEmulator emulator, int rate) {
  switch (emulator) {
    case OplEmulator::kWoody:
      return new (ChipStorage) CWemuopl(rate, true, true);
    case OplEmulator::kMame: {
      CEmuopl* chip = new (ChipStorage) CEmuopl(rate, true, true);
      chip->settype(Copl::TYPE_OPL2);  // it would otherwise emulate two chips
      return chip;
    }
    case OplEmulator::kNuked:
      break;
  }
  return new (ChipStorage) CNemuopl(rate);
}

void ApplyStart(const uint8_t* song, size_t size) {
  Silence();
  if (song != LoadedSong) {
    Provider.Set(song, size);
    LoadedSong = Player->load(kSongName, Provider) ? song : nullptr;
  }
  if (LoadedSong == nullptr) return;
  Player->rewind(0);  // resets the chip and starts at order entry 0
  Playing = true;
}

void ApplyCommands() {
  for (int i = 0; i < QueueCount; ++i) {
    const QueuedCommand& c = Queue[i];
    switch (c.command) {
      case MusicCommand::kStart:
        ApplyStart(c.song, c.size);
        break;
      case MusicCommand::kFade:
        if (Playing && !Fading) FadePending = true;
        break;
      case MusicCommand::kStop:
        if (Playing) Silence();
        break;
    }
    ++Activity.commandsApplied;
  }
  QueueCount = 0;
}

void NextTickLength() {
  int total = Rate * 10 + TickRemainder;
  TickLength = total / kTicksPerTenSeconds;
  TickRemainder = total % kTicksPerTenSeconds;
  SamplesToTick = TickLength;
}

void Tick() {
  ++Activity.ticks;
  NextTickLength();
  if (!Playing) return;
  if (FadePending) {
    FadePending = false;
    Fading = true;
  }
  if (Fading) {
    if (FadeLayer.FadeSteps() == kFadeSteps) {
      Silence();
      return;
    }
    FadeLayer.SetFadeSteps(FadeLayer.FadeSteps() + 1);
  }
  Player->update();  // false once the song has looped; it plays on regardless
}

}  // namespace

void OpenMusicPlayer(int rate, OplEmulator emulator) {
  if (Chip != nullptr) return;
  Rate = rate;
  std::memset(ChipStorage, 0, sizeof ChipStorage);
  std::memset(PlayerStorage, 0, sizeof PlayerStorage);
  Chip = BuildChip(emulator, rate);
  OutputShift = emulator == OplEmulator::kMame ? 1 : 0;
  FadeLayer.Attach(Chip);
  Player = new (PlayerStorage) ChscPlayer(&FadeLayer);
  QueueCount = 0;
  LoadedSong = nullptr;
  TickRemainder = 0;
  NextTickLength();
  // MAME's core sizes its mixing buffer on the first render: let that
  // happen now, with the longest block a tick allows, and not in the
  // audio callback.
  static int16_t warmUp[2 * (kMaxTickFrames + 1)];
  Chip->update(warmUp, TickLength + 1 <= kMaxTickFrames ? TickLength + 1 : kMaxTickFrames);
  Silence();
  Activity = MusicPlayerActivity{};
}

void CloseMusicPlayer() {
  if (Chip == nullptr) return;
  Player->~ChscPlayer();
  Chip->~Copl();
  Player = nullptr;
  Chip = nullptr;
  Playing = false;
  QueueCount = 0;
}

void PostMusicCommand(MusicCommand command, const uint8_t* song, size_t size) {
  // The renderer empties the queue every few milliseconds; should it ever
  // fill, the newest command replaces the last one.
  int slot = QueueCount < kQueueLength ? QueueCount++ : kQueueLength - 1;
  Queue[slot] = QueuedCommand{command, song, size};
}

void RenderMusic(int16_t* out, int frames) {
  ++Activity.blocks;
  Activity.thread = std::this_thread::get_id();
  ApplyCommands();
  while (frames > 0) {
    if (SamplesToTick == 0) Tick();
    int n = frames < SamplesToTick ? frames : SamplesToTick;
    if (Playing) {
      FadeLayer.update(out, n);
      if (OutputShift != 0) {
        for (int i = 0; i < 2 * n; ++i) out[i] = static_cast<int16_t>(out[i] >> OutputShift);
      }
      RunDcBlocker(OutputStage, out, n);
    } else {
      std::memset(out, 0, sizeof(int16_t) * 2 * static_cast<size_t>(n));
    }
    out += 2 * n;
    frames -= n;
    SamplesToTick -= n;
  }
  Activity.playing = Playing;
  Activity.fadeSteps = FadeLayer.FadeSteps();
}

MusicPlayerActivity ReadMusicPlayerActivity() { return Activity; }
