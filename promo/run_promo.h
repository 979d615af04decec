// The promo from start-up to its closing message.
#pragma once

// The two lines printed on leaving, CR LF after each.
extern const char kClosingLine[];
extern const char kCallLine[];

// Runs the promo; returns its exit status.
int RunPromo();
