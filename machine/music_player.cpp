#include "machine/music_player.h"

#include <adplug/hsc.h>
#include <adplug/nemuopl.h>
#include <binstr.h>

#include <cstring>
#include <new>
#include <string>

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
    size_ = size;
  }

 private:
  alignas(binisstream) mutable unsigned char streamStorage_[sizeof(binisstream)] = {};
  const uint8_t* song_ = nullptr;
  unsigned long size_ = 0;
};

// The name only has to end in .hsc: the loader picks its format by it.
const char kSongName[] = "song.hsc";
constexpr int kFullVolume = 63;
constexpr int kQueueLength = 8;
// A tick lasts rate / 18.2 samples: ten times the rate over 182.
constexpr int kTicksPerTenSeconds = 182;

struct QueuedCommand {
  MusicCommand command;
  const uint8_t* song;
  size_t size;
};

// The player leaves some of its fields unset until a song uses them (the
// frequency a key-off writes back, for one); built in zeroed storage it
// sounds the same on every run.
alignas(CNemuopl) unsigned char ChipStorage[sizeof(CNemuopl)];
alignas(ChscPlayer) unsigned char PlayerStorage[sizeof(ChscPlayer)];
CNemuopl* Chip = nullptr;
ChscPlayer* Player = nullptr;
SongProvider Provider;
int Rate = 0;

QueuedCommand Queue[kQueueLength];
int QueueCount = 0;

const uint8_t* LoadedSong = nullptr;
bool Playing = false;
int SamplesToTick = 0;
int TickRemainder = 0;
int TickLength = 0;
// The fade: pending until the next tick, then one 63rd of volume lost over
// each tick, gliding from `RampFrom` to `FadeLevel` across the tick.
bool FadePending = false;
bool Fading = false;
int FadeLevel = kFullVolume;
int RampFrom = kFullVolume;
int RampPosition = 0;

MusicPlayerActivity Activity;

void Silence() {
  Playing = false;
  FadePending = false;
  Fading = false;
  Chip->init();
}

void ApplyStart(const uint8_t* song, size_t size) {
  if (song != LoadedSong) {
    Provider.Set(song, size);
    LoadedSong = Player->load(kSongName, Provider) ? song : nullptr;
  }
  if (LoadedSong == nullptr) {
    Silence();
    return;
  }
  Player->rewind(0);  // resets the chip and starts at order entry 0
  Playing = true;
  FadePending = false;
  Fading = false;
  FadeLevel = kFullVolume;
  RampFrom = kFullVolume;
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
    if (FadeLevel == 0) {
      Silence();
      return;
    }
    RampFrom = FadeLevel;
    --FadeLevel;
    RampPosition = 0;
  }
  Player->update();  // false once the song has looped; it plays on regardless
}

// Scales the block by the fade: at full volume the samples pass unchanged.
void ApplyFade(int16_t* out, int frames) {
  if (!Fading && FadeLevel == kFullVolume) return;
  int64_t denominator = int64_t{kFullVolume} * TickLength;
  for (int i = 0; i < frames; ++i) {
    int64_t left = RampFrom > FadeLevel ? TickLength - RampPosition - 1 : 0;
    if (left < 0) left = 0;
    int64_t numerator = int64_t{FadeLevel} * TickLength + (RampFrom - FadeLevel) * left;
    out[2 * i] = static_cast<int16_t>(out[2 * i] * numerator / denominator);
    out[2 * i + 1] = static_cast<int16_t>(out[2 * i + 1] * numerator / denominator);
    ++RampPosition;
  }
}

}  // namespace

void OpenMusicPlayer(int rate) {
  if (Chip != nullptr) return;
  Rate = rate;
  std::memset(ChipStorage, 0, sizeof ChipStorage);
  std::memset(PlayerStorage, 0, sizeof PlayerStorage);
  Chip = new (ChipStorage) CNemuopl(rate);
  Player = new (PlayerStorage) ChscPlayer(Chip);
  Chip->init();
  QueueCount = 0;
  LoadedSong = nullptr;
  Playing = false;
  FadePending = false;
  Fading = false;
  FadeLevel = kFullVolume;
  RampFrom = kFullVolume;
  TickRemainder = 0;
  NextTickLength();
  Activity = MusicPlayerActivity{};
}

void CloseMusicPlayer() {
  if (Chip == nullptr) return;
  Player->~ChscPlayer();
  Chip->~CNemuopl();
  Player = nullptr;
  Chip = nullptr;
  Playing = false;
  QueueCount = 0;
}

bool MusicPlayerOpen() { return Chip != nullptr; }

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
      Chip->update(out, n);
      ApplyFade(out, n);
    } else {
      std::memset(out, 0, sizeof(int16_t) * 2 * static_cast<size_t>(n));
    }
    out += 2 * n;
    frames -= n;
    SamplesToTick -= n;
  }
  Activity.playing = Playing;
  Activity.fadeLevel = FadeLevel;
}

MusicPlayerActivity ReadMusicPlayerActivity() { return Activity; }
