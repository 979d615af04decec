// Standard output on the text page, as on DOS: what a program prints while
// it runs lands at the cursor (the promo's closing message), so the page
// shows it in the canvas.
#pragma once

// Starts taking the program's output; it stops when the program ends, so
// the host's own copy of the final page is not written over it.
void StartWebConsole();

extern "C" {
// One printed line (UTF-8, without its newline), from the page.
void WebConsoleLine(const char* utf8);
}
