// The music wrapper's command-line check, made before anything else runs.
#pragma once

// The line printed for a last parameter of exactly "/#" (without line end).
extern const char kBannerLine[];

// Prints the banner when the last positional word is "/#"; always goes on (-1).
int CheckBannerRequest(int positionalCount, char** positional);
