/*
 * Hands the promo's name, texts, command-line rules and hooks (banner check, run, trace fields,
 * work areas) to RunProgram, and returns the status it gives.
 */
#include "harness/run.h"
#include "promo/banner.h"
#include "promo/run_promo.h"
#include "promo/trace_fields.h"

namespace {

// The flag list holds a single all-null entry and no real flag.
const ProgramFlag kNoFlags[] = {{nullptr, nullptr, nullptr}};

const ProgramInfo kPromo{
    .name = "promo",
    .flags = kNoFlags,
    .acceptsPositional = true,
    .beforeHost = CheckBannerRequest,
    .run = RunPromo,
    .traceState = WritePromoTraceFields,
    .takeWorkAreas = TakePromoWorkAreas,
    .title = "NoRtHeRn StAtIoN promo",
    .usage = "[/#]",
    .helpNote = "\nA last word \"/#\" first prints the music player's banner line, then runs as usual.\n",
    .installedName = "valdoriel-promo",
};

}  // namespace

int main(int argc, char** argv) { return RunProgram(argc, argv, kPromo); }
