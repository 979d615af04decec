// The reader's hot paths: one frame's composition, the fire, a line of
// text and a page of it by each kernel, the zoomed logo by each kernel,
// and the outro's heaviest frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "draw/content.h"
#include "draw/text.h"
#include "reader/compose.h"
#include "reader/effects.h"
#include "reader/outro.h"
#include "tests/reader_fixture.h"

namespace {

std::unique_ptr<ReaderFixture> Prepared() {
  auto f = std::make_unique<ReaderFixture>();
  BuildGlyphFont();
  std::memcpy(f->logo + 3200, LetteringPicture, sizeof LetteringPicture);
  for (int i = 0; i < 200; ++i) FireStep(true, 28486);  // a burning fire
  TopLine = 20;
  FineOffset = 3;
  return f;
}

// The widest info line.
const uint8_t* WidestLine() {
  const uint8_t* widest = InfoLines[0];
  int best = 0;
  for (const auto& line : InfoLines) {
    int characters = 0;
    for (int i = 1; i <= line[0]; ++i) characters += line[i] < 224 || line[i] > 239;
    if (characters > best) best = characters, widest = line;
  }
  return widest;
}

void BM_ComposeFrameWithoutFire(benchmark::State& state) {
  auto f = Prepared();
  for (auto _ : state) {
    FireTick = 0;  // never reaches 3: no fire step
    ComposeFrame();
    benchmark::DoNotOptimize(f->frame[32000]);
  }
}
BENCHMARK(BM_ComposeFrameWithoutFire);

void BM_ComposeFrameWithFire(benchmark::State& state) {
  auto f = Prepared();
  for (auto _ : state) {
    FireTick = 2;  // this call burns the fire
    ComposeFrame();
    benchmark::DoNotOptimize(f->frame[32000]);
  }
}
BENCHMARK(BM_ComposeFrameWithFire);

void BM_FireStep(benchmark::State& state) {
  auto f = Prepared();
  for (auto _ : state) {
    FireStep(true, 28486);
    benchmark::DoNotOptimize(f->fire[10000]);
  }
}
BENCHMARK(BM_FireStep);

void BM_DrawColourLineFullWidth(benchmark::State& state) {
  auto f = Prepared();
  const uint8_t* line = WidestLine();
  for (auto _ : state) {
    DrawColourLine(0, 100, line);
    benchmark::DoNotOptimize(f->frame[32000]);
  }
}
BENCHMARK(BM_DrawColourLineFullWidth);

// The widest line and a page of the info text (23 slots, as a frame draws
// them) by each kernel.
void BM_DrawColourLineKernel(benchmark::State& state) {
  auto f = Prepared();
  auto kernel = static_cast<TextKernel>(state.range(0));
  if (!TextKernelAvailable(kernel)) {
    state.SkipWithError("this processor lacks the kernel");
    return;
  }
  const uint8_t* line = WidestLine();
  for (auto _ : state) {
    DrawColourLineWith(kernel, 0, 100, line);
    benchmark::DoNotOptimize(f->frame[32000]);
  }
}
BENCHMARK(BM_DrawColourLineKernel)
    ->ArgName("kernel")
    ->Arg(static_cast<int64_t>(TextKernel::kPortable))
    ->Arg(static_cast<int64_t>(TextKernel::kSse2));

void BM_InfoPageKernel(benchmark::State& state) {
  auto f = Prepared();
  auto kernel = static_cast<TextKernel>(state.range(0));
  if (!TextKernelAvailable(kernel)) {
    state.SkipWithError("this processor lacks the kernel");
    return;
  }
  for (auto _ : state) {
    for (int slot = 1; slot <= 23; ++slot) {
      const int n = slot + TopLine;
      if (n < kFirstInfoLine || n > kLastInfoLine) continue;
      DrawColourLineWith(kernel, 0, static_cast<int16_t>(8 * slot - FineOffset + 5),
                         InfoLines[n - kFirstInfoLine]);
    }
    benchmark::DoNotOptimize(f->frame[32000]);
  }
}
BENCHMARK(BM_InfoPageKernel)
    ->ArgName("kernel")
    ->Arg(static_cast<int64_t>(TextKernel::kPortable))
    ->Arg(static_cast<int64_t>(TextKernel::kSse2));

// The zoomed logo alone through the pulse's insets 0 to 5 and back, by
// each kernel; SSSE3 and AVX2 are skipped where the processor lacks them.
void BM_DrawZoomedLogo(benchmark::State& state) {
  auto f = Prepared();
  auto kernel = static_cast<LogoKernel>(state.range(0));
  if (!LogoKernelAvailable(kernel)) {
    state.SkipWithError("this processor lacks the kernel");
    return;
  }
  static const int16_t kInsets[] = {0, 1, 2, 3, 4, 5, 4, 3, 2, 1};
  size_t n = 0;
  int64_t pixels = 0;
  for (auto _ : state) {
    const int16_t inset = kInsets[n++ % 10];
    DrawZoomedLogoWith(kernel, 320, 50, inset, inset, static_cast<int16_t>(320 - inset),
                       static_cast<int16_t>(50 - inset));
    pixels += (321 - 2 * inset) * (51 - 2 * inset);
    benchmark::DoNotOptimize(f->frame[3200]);
  }
  state.SetItemsProcessed(pixels);
}
BENCHMARK(BM_DrawZoomedLogo)
    ->ArgName("kernel")
    ->Arg(static_cast<int64_t>(LogoKernel::kPortable))
    ->Arg(static_cast<int64_t>(LogoKernel::kSsse3))
    ->Arg(static_cast<int64_t>(LogoKernel::kAvx2));

// The dissolve frames compose a whole frame and darken the status bar;
// they are the outro's heaviest.
void BM_OutroDissolveFrame(benchmark::State& state) {
  auto f = Prepared();
  int k = 31;
  for (auto _ : state) {
    DissolveFrame(k);
    if (--k < 0) {
      k = 31;
      BuildGlyphFont();
    }
    benchmark::DoNotOptimize(f->frame[32000]);
  }
}
BENCHMARK(BM_OutroDissolveFrame);

}  // namespace

BENCHMARK_MAIN();
