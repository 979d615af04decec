// ShortString: a length byte followed by up to 255 one-byte characters,
// kept in place so that records of texts can be plain byte tables.
#pragma once

#include <cstdint>
#include <cstring>

struct ShortString {
  uint8_t bytes[256] = {};  // bytes[0] is the length

  uint8_t Length() const { return bytes[0]; }
  const uint8_t* Data() const { return bytes; }  // length-prefixed
  void Clear() { bytes[0] = 0; }
  void Append(uint8_t c) {
    if (bytes[0] < 255) bytes[++bytes[0]] = c;
  }
  void Append(const char* text) {
    while (*text) Append(static_cast<uint8_t>(*text++));
  }
  void Append(const ShortString& other) {
    for (int i = 1; i <= other.bytes[0]; ++i) Append(other.bytes[i]);
  }
  void RemoveLast() {
    if (bytes[0] > 0) --bytes[0];
  }
};
