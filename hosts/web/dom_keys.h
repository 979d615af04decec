// DOM keys (KeyboardEvent.code) to the PC's keys, for the page's host. Free
// of Emscripten, so that the native tests walk the same code.
#pragma once

// A key went down (or repeats). `character` is the printable character
// (32..126) the key types, or 0. Returns whether the PC has the key, so the
// page keeps it from the browser.
bool DomKeyDown(const char* code, int character);
void DomKeyUp(const char* code);
// Focus went elsewhere: no key stays held at the port.
void DomReleaseKeys();
