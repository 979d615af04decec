// The windowed host's per-frame work: the palette conversion of one frame
// (the renderer's path), and the scaling computed on the processor into a
// window of the given size (the software path).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "picture/scaler.h"

namespace {

struct Frame {
  Frame() : indices(320 * 200), palette(768) {
    uint32_t state = 1;
    for (auto& p : indices) p = static_cast<uint8_t>((state = state * 134775813u + 1u) >> 24);
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i * 7 % 64);
  }
  std::vector<uint8_t> indices;
  std::vector<uint8_t> palette;
};

void BM_PaletteTable(benchmark::State& state) {
  Frame frame;
  uint32_t table[256];
  for (auto _ : state) {
    BuildArgbTable(frame.palette.data(), table);
    benchmark::DoNotOptimize(table);
  }
}
BENCHMARK(BM_PaletteTable);

void BM_ConvertFrame(benchmark::State& state) {
  Frame frame;
  uint32_t table[256];
  BuildArgbTable(frame.palette.data(), table);
  std::vector<uint32_t> texture(320 * 200);
  for (auto _ : state) {
    ConvertToArgb(frame.indices.data(), 320, 200, table, texture.data(), 320);
    benchmark::DoNotOptimize(texture.data());
  }
}
BENCHMARK(BM_ConvertFrame);

void BM_SoftScale(benchmark::State& state) {
  Frame frame;
  uint32_t table[256];
  BuildArgbTable(frame.palette.data(), table);
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  std::vector<uint32_t> window(static_cast<size_t>(width) * static_cast<size_t>(height));
  SoftScaler scaler;
  scaler.stream = state.range(2) != 0;
  int band[2];
  for (auto _ : state) {
    SoftScale(&scaler, frame.indices.data(), 320, 200, table, nullptr, window.data(), width, height,
              width, band);
    benchmark::DoNotOptimize(window.data());
  }
}
// The third argument writes the output past the cache, as the window does.
BENCHMARK(BM_SoftScale)
    ->ArgNames({"w", "h", "stream"})
    ->Args({960, 720, 0})
    ->Args({1280, 960, 0})
    ->Args({1440, 1080, 0})
    ->Args({1000, 750, 0})
    ->Args({1280, 960, 1})
    ->Args({1440, 1080, 1})
    ->Args({1000, 750, 1});

// The yardstick of the scaling: a plain fill of the same output bytes, as
// fast as memory takes them. The scaling's goal is within twice this.
void BM_FillSameBytes(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  std::vector<uint32_t> window(static_cast<size_t>(width) * static_cast<size_t>(height));
  uint32_t colour = 0xFF000000u;
  for (auto _ : state) {
    std::fill(window.begin(), window.end(), ++colour);
    benchmark::DoNotOptimize(window.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillSameBytes)->Args({960, 720})->Args({1280, 960})->Args({1440, 1080})->Args({1000, 750});

// The text page (720x400) into the default window.
void BM_SoftScaleTextPage(benchmark::State& state) {
  std::vector<uint8_t> page(720 * 400);
  for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<uint8_t>(i * 37 % 16);
  Frame frame;
  uint32_t table[256];
  BuildArgbTable(frame.palette.data(), table);
  std::vector<uint32_t> window(1280 * 960);
  SoftScaler scaler;
  int band[2];
  for (auto _ : state) {
    SoftScale(&scaler, page.data(), 720, 400, table, nullptr, window.data(), 1280, 960, 1280, band);
    benchmark::DoNotOptimize(window.data());
  }
}
BENCHMARK(BM_SoftScaleTextPage);

}  // namespace
