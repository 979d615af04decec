// The cost of the music: one second of the reader's song rendered as the
// audio callback does it, on each OPL emulator, beside the bare player on
// the same emulator (no fade layer, no DC blocker) to show what those two
// add, and the DC blocker alone. The counter "core_percent" is the share of
// one core the music takes in real time, from the CPU time spent (the wall
// clock counts other programs' time on a busy machine).
#include <adplug/emuopl.h>
#include <adplug/hsc.h>
#include <adplug/nemuopl.h>
#include <adplug/wemuopl.h>
#include <benchmark/benchmark.h>
#include <binstr.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "audio/dc_blocker.h"
#include "audio/music_player.h"
#include "reader/song.h"

namespace {

constexpr int kRate = 49716;
constexpr int kBlock = 1024;  // frames per callback, as the device asks
int16_t Block[2 * kBlock];

void Report(benchmark::State& state, std::clock_t begin) {
  double spent = static_cast<double>(std::clock() - begin) / CLOCKS_PER_SEC;
  // Seconds of work per second of music, in per cent.
  state.counters["core_percent"] = 100.0 * spent / static_cast<double>(state.iterations());
}

void RenderOneSecond(benchmark::State& state) {
  OpenMusicPlayer(kRate, static_cast<OplEmulator>(state.range(0)));
  PostMusicCommand(MusicCommand::kStart, ReaderSong, sizeof ReaderSong);
  std::clock_t begin = std::clock();
  for (auto _ : state) {
    for (int done = 0; done < kRate; done += kBlock) {
      RenderMusic(Block, kRate - done < kBlock ? kRate - done : kBlock);
      benchmark::DoNotOptimize(Block);
    }
  }
  Report(state, begin);
  CloseMusicPlayer();
}
BENCHMARK(RenderOneSecond)
    ->ArgName("opl")  // 0 nuked, 1 woody, 2 mame
    ->Arg(0)->Arg(1)->Arg(2)
    ->Unit(benchmark::kMillisecond);

class MemoryProvider : public CFileProvider {
 public:
  binistream* open(std::string) const override {
    return new binisstream(const_cast<uint8_t*>(ReaderSong), sizeof ReaderSong);
  }
  void close(binistream* stream) const override { delete stream; }
};

std::unique_ptr<Copl> MakeChip(int which) {
  if (which == 1) return std::make_unique<CWemuopl>(kRate, true, true);
  if (which == 2) {
    auto chip = std::make_unique<CEmuopl>(kRate, true, true);
    chip->settype(Copl::TYPE_OPL2);
    return chip;
  }
  return std::make_unique<CNemuopl>(kRate);
}

// The same second from the bare player and chip, ticked the same way.
void BarePlayerOneSecond(benchmark::State& state) {
  std::unique_ptr<Copl> chip = MakeChip(static_cast<int>(state.range(0)));
  ChscPlayer player(chip.get());
  if (!player.load("song.hsc", MemoryProvider())) {
    state.SkipWithError("the song does not load");
    return;
  }
  int toTick = 0, remainder = 0;
  std::clock_t begin = std::clock();
  for (auto _ : state) {
    for (int done = 0; done < kRate;) {
      int frames = kRate - done < kBlock ? kRate - done : kBlock;
      int16_t* out = Block;
      while (frames > 0) {
        if (toTick == 0) {
          int total = kRate * 10 + remainder;
          toTick = total / 182;
          remainder = total % 182;
          player.update();
        }
        int n = frames < toTick ? frames : toTick;
        chip->update(out, n);
        out += 2 * n;
        frames -= n;
        toTick -= n;
        done += n;
      }
      benchmark::DoNotOptimize(Block);
    }
  }
  Report(state, begin);
}
BENCHMARK(BarePlayerOneSecond)->ArgName("opl")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The output stage alone, over one second of the song's samples.
void DcBlockerOneSecond(benchmark::State& state) {
  static int16_t second[2 * kRate];
  OpenMusicPlayer(kRate, OplEmulator::kNuked);
  PostMusicCommand(MusicCommand::kStart, ReaderSong, sizeof ReaderSong);
  RenderMusic(second, kRate);
  CloseMusicPlayer();
  DcBlocker blocker;
  ResetDcBlocker(blocker, kRate);
  std::clock_t begin = std::clock();
  for (auto _ : state) {
    RunDcBlocker(blocker, second, kRate);
    benchmark::DoNotOptimize(second);
  }
  Report(state, begin);
}
BENCHMARK(DcBlockerOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
