// The page's key events, handed to the PC keyboard between frames.
#include "hosts/web/web_keys.h"

#include <emscripten.h>

#include "hosts/web/dom_keys.h"

extern "C" {

EMSCRIPTEN_KEEPALIVE int WebKeyDown(const char* code, int character) {
  return DomKeyDown(code, character) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void WebKeyUp(const char* code) { DomKeyUp(code); }

EMSCRIPTEN_KEEPALIVE void WebReleaseKeys() { DomReleaseKeys(); }

}  // extern "C"
