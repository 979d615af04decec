// DOM keys (KeyboardEvent.code) to the PC's set-1 make codes and
// keystrokes, for the page's host. The page calls these between frames.
#pragma once

extern "C" {
// A key went down (or repeats). `character` is the printable character
// (32..126) the key types, or 0. Returns 1 when the PC has the key, so the
// page keeps it from the browser.
int WebKeyDown(const char* code, int character);
void WebKeyUp(const char* code);
// Focus went elsewhere: no key stays held at the port.
void WebReleaseKeys();
}
