// The characters the reader's 4x8 font draws: the printable ASCII ones and
// ten from the upper half (box lines, a dot and a few letters). Every
// other code is blank.
#pragma once

inline bool HasReaderGlyph(int code) {
  if (code >= 33 && code <= 126) return true;
  for (int c : {137, 168, 173, 179, 191, 192, 196, 217, 218, 249}) {
    if (code == c) return true;
  }
  return false;
}
