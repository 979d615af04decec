// The cost of the music: one second of the reader's song rendered by the
// HSC player on Nuked OPL3, as the audio callback does it. The counter
// "core_percent" is the share of one core the music takes in real time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "machine/music_player.h"
#include "reader/song.h"

namespace {

constexpr int kRate = 49716;
constexpr int kBlock = 1024;  // frames per callback, as the device asks
int16_t Block[2 * kBlock];

void RenderOneSecond(benchmark::State& state) {
  OpenMusicPlayer(kRate);
  PostMusicCommand(MusicCommand::kStart, ReaderSong, sizeof ReaderSong);
  auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int done = 0; done < kRate; done += kBlock) {
      RenderMusic(Block, kRate - done < kBlock ? kRate - done : kBlock);
      benchmark::DoNotOptimize(Block);
    }
  }
  std::chrono::duration<double> spent = std::chrono::steady_clock::now() - begin;
  CloseMusicPlayer();
  // Seconds of work per second of music, in per cent.
  state.counters["core_percent"] = 100.0 * spent.count() / static_cast<double>(state.iterations());
}
BENCHMARK(RenderOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
