#include "promo/banner.h"

#include <cstdio>
#include <cstring>

const char kBannerLine[] =
    "- AHSC 1.8 HSC-Tracker wrapper for OPL2 FM cards, glued together by KeVaNo/Vdl in 1997";

int CheckBannerRequest(int positionalCount, char** positional) {
  // Only the very last word counts: "/#" followed by anything prints nothing.
  if (positionalCount > 0 && std::strcmp(positional[positionalCount - 1], "/#") == 0) {
    std::fputs(kBannerLine, stdout);
    std::fputs("\r\n", stdout);
    (void)std::fflush(stdout);  // the terminal's text: a failure has nowhere to go
  }
  return -1;
}
