// The promo's hot path: the rotozoom and the whole backdrop frame, on the
// work areas as the program takes them, and on work areas moved about, so
// that a kernel whose speed hangs on where its buffers lie shows it.
#include <alloca.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "machine/host.h"
#include "machine/machine_state.h"
#include "promo/backdrop.h"
#include "promo/run_promo.h"
#include "promo/sine_table.h"
#include "promo/state.h"
#include "promo/texture.h"

namespace {

constexpr int kPixels = 58880;  // rows 0 to 183

// Presents go nowhere: only the program's side of a frame is measured.
class SilentHost final : public Host {
 public:
  void OnPresent() override {}
  void OnDisplayChange() override {}
  void OnPoll() override {}
  void WaitForKeystroke() override {}
  void Wait(uint16_t) override {}
  int Finish(int status) override { return status; }
};

struct PromoSetUp {
  PromoSetUp() {
    ResetMachine();
    ActiveHost = &host;
    BuildSineTable();
    FillTexture();
    // The program's own allocation, from the same heap as in a run.
    if (TakePromoWorkAreas() >= 0) std::abort();
    programBuffer = BackdropBuffer;
    Zoom = 127;
    ZoomStep = -1;
    AngleStep = 1;
    OverlayRow = 25;
    OverlayMovingDown = true;
  }
  SilentHost host;
  uint8_t* programBuffer = nullptr;
};

PromoSetUp& Promo() {
  static PromoSetUp setUp;
  return setUp;
}

// Seconds per pixel, shown by the library in its own units (p for 1e-12).
benchmark::Counter PerPixel() {
  return benchmark::Counter(
      kPixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The zoom and angle of the program's frames, one whole period of both.
struct Motion {
  uint8_t angle = 0;
  uint8_t zoom = 127;
  int zoomStep = -1;
  int angleStep = 1;
  void Next() {
    angle = static_cast<uint8_t>(angle + angleStep);
    zoom = static_cast<uint8_t>(zoom + zoomStep);
    if (zoom == 150 || zoom == 2) {
      zoomStep = -zoomStep;
      angleStep = -angleStep;
    }
  }
};

// Draws one frame with the stack `shift` bytes deeper, which moves a
// kernel's stack-held rows against the output and the texture.
__attribute__((noinline)) void DrawShifted(RotozoomKernel kernel, size_t shift, uint8_t angle,
                                           uint8_t zoom) {
  auto* pad = static_cast<volatile uint8_t*>(alloca(shift + 1));
  pad[0] = 0;
  DrawRotozoomWith(kernel, kOriginU, kOriginV, angle, zoom);
  benchmark::DoNotOptimize(pad);
}

// What the program runs: DrawRotozoom on its own buffer, through the
// program's zooms and angles.
void BM_DrawRotozoom(benchmark::State& state) {
  Promo();
  BackdropBuffer = Promo().programBuffer;
  Motion motion;
  for (auto _ : state) {
    DrawRotozoom(kOriginU, kOriginV, motion.angle, motion.zoom);
    motion.Next();
    benchmark::ClobberMemory();
  }
  state.counters["per_pixel"] = PerPixel();
  state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_DrawRotozoom);

// Each kernel with the output buffer at `range(1)` bytes past the texture's
// place in a 4 KiB page and the stack `range(2)` bytes deeper: the figures
// should not move from one placement to the next.
void BM_RotozoomPlaced(benchmark::State& state) {
  Promo();
  auto kernel = static_cast<RotozoomKernel>(state.range(0));
  if (!RotozoomKernelAvailable(kernel)) {
    state.SkipWithError("this processor lacks the kernel");
    return;
  }
  auto offset = static_cast<uintptr_t>(state.range(1));
  auto shift = static_cast<size_t>(state.range(2));
  std::vector<uint8_t> arena(kBackdropBytes + 2 * 4096);
  auto base = reinterpret_cast<uintptr_t>(arena.data());
  uintptr_t page = (base + 4095) & ~uintptr_t{4095};
  uintptr_t textureInPage = reinterpret_cast<uintptr_t>(Texture) & 4095;
  BackdropBuffer = reinterpret_cast<uint8_t*>(page + ((textureInPage + offset) & 4095));
  Motion motion;
  for (auto _ : state) {
    DrawShifted(kernel, shift, motion.angle, motion.zoom);
    motion.Next();
    benchmark::ClobberMemory();
  }
  BackdropBuffer = Promo().programBuffer;
  state.counters["per_pixel"] = PerPixel();
  state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_RotozoomPlaced)
    ->ArgNames({"kernel", "output", "stack"})
    ->ArgsProduct({{static_cast<int64_t>(RotozoomKernel::kPortable),
                    static_cast<int64_t>(RotozoomKernel::kSse2),
                    static_cast<int64_t>(RotozoomKernel::kAvx2)},
                   {0, 64, 1024, 2048, 3072, 4032},
                   {0, 640, 2048, 3456}});

void BM_BackdropFrame(benchmark::State& state) {
  Promo();
  BackdropBuffer = Promo().programBuffer;
  for (auto _ : state) {
    BackdropFrame();
    benchmark::ClobberMemory();
  }
  state.counters["per_pixel"] = PerPixel();
  state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_BackdropFrame);

}  // namespace
