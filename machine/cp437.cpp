/*
 * Gives the UTF-8 bytes of each code page 437 character from a table that the compiler builds out
 * of the Unicode code points.
 */
#include "machine/cp437.h"

namespace {

// The UTF-8 forms of all 256 characters, worked out by the compiler.
struct Utf8Forms {
  // Four bytes per character: up to three UTF-8 bytes plus the ending zero that the zero
  // initialisation leaves.
  char text[256][4] = {};
  constexpr Utf8Forms() {
    for (int code = 0; code < 256; ++code) {
      const uint32_t cp = kCp437ToUnicode[code];
      char* s = text[code];
      // For example, code point 0xE9 takes the two-byte branch: 0xC0|3 = 0xC3, then 0x80|0x29 =
      // 0xA9.
      if (cp < 0x80) {
        s[0] = static_cast<char>(cp);
      } else if (cp < 0x800) {
        s[0] = static_cast<char>(0xC0 | (cp >> 6));
        s[1] = static_cast<char>(0x80 | (cp & 0x3F));
      } else {
        s[0] = static_cast<char>(0xE0 | (cp >> 12));
        s[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s[2] = static_cast<char>(0x80 | (cp & 0x3F));
      }
    }
  }
};
constexpr Utf8Forms kUtf8;

}  // namespace

const char* Cp437ToUtf8(uint8_t character) { return kUtf8.text[character]; }
