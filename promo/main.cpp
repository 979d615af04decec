#include "banner.h"
#include "program.h"
#include "run_promo.h"

namespace {

const ProgramFlag kNoFlags[] = {{nullptr, nullptr, nullptr}};

const ProgramInfo kPromo = {"promo", kNoFlags, true, CheckBannerRequest, RunPromo, TakePromoWorkAreas};

}  // namespace

int main(int argc, char** argv) { return RunProgram(argc, argv, kPromo); }
