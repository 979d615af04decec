#include "machine/program.h"
#include "promo/banner.h"
#include "promo/run_promo.h"
#include "promo/trace_fields.h"

namespace {

const ProgramFlag kNoFlags[] = {{nullptr, nullptr, nullptr}};

const ProgramInfo kPromo = {"promo", kNoFlags, true, CheckBannerRequest, RunPromo,
                            WritePromoTraceFields, TakePromoWorkAreas};

}  // namespace

int main(int argc, char** argv) { return RunProgram(argc, argv, kPromo); }
