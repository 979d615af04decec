// The promo's hot path: the rotozoom and the whole backdrop frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "machine/host.h"
#include "machine/machine_state.h"
#include "promo/backdrop.h"
#include "promo/sine_table.h"
#include "promo/state.h"
#include "promo/texture.h"

namespace {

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
  PromoSetUp() : buffer(kBackdropBytes) {
    ResetMachine();
    ActiveHost = &host;
    BuildSineTable();
    FillTexture();
    BackdropBuffer = buffer.data();
    Zoom = 127;
    ZoomStep = -1;
    AngleStep = 1;
    OverlayRow = 25;
    OverlayMovingDown = true;
  }
  SilentHost host;
  std::vector<uint8_t> buffer;
};

PromoSetUp& Promo() {
  static PromoSetUp setUp;
  return setUp;
}

void BM_DrawRotozoom(benchmark::State& state) {
  Promo();
  auto angle = static_cast<uint8_t>(state.range(0));
  auto zoom = static_cast<uint8_t>(state.range(1));
  for (auto _ : state) {
    DrawRotozoom(kOriginU, kOriginV, angle, zoom);
    benchmark::DoNotOptimize(BackdropBuffer);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 58880);  // pixels
}
BENCHMARK(BM_DrawRotozoom)->Args({0, 128})->Args({37, 2})->Args({200, 150});

void BM_BackdropFrame(benchmark::State& state) {
  Promo();
  for (auto _ : state) {
    BackdropFrame();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 58880);
}
BENCHMARK(BM_BackdropFrame);

}  // namespace
