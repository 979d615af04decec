// The promo from start-up to its closing message.
#pragma once

// The two lines printed on leaving, CR LF after each.
extern const char kClosingLine[];
extern const char kCallLine[];

// Takes the backdrop buffer: -1 when it is there, 203 (with the run-time's
// one-line report) when the heap cannot give it.
int TakePromoWorkAreas();
// Runs the promo; returns its exit status.
int RunPromo();
