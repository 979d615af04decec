// Glyphs drawn as text art, as both font tools read them: "glyph <code>
// [label]", then one row of '#' (set) and '.' (empty) per pixel row. Blank
// lines and '#' comments between glyphs.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tools/content_source.h"

struct GlyphArt {
  int line = 0;  // the "glyph" line; 0 while the code has not been drawn
  std::vector<std::vector<bool>> pixels;  // [row][column], true where set
};

// Reads every glyph of `file`, codes `first` to `last`, each at most once,
// each `rows` rows of `columns` characters; `allowed`, when given, refuses
// the codes that must stay blank. Stops the build at the first fault.
// Returns the glyphs indexed by code.
inline std::vector<GlyphArt> ReadGlyphArt(const SourceFile& file, int rows, int columns, int first,
                                          int last, bool (*allowed)(int code) = nullptr) {
  std::vector<GlyphArt> glyphs(static_cast<size_t>(last) + 1);
  size_t i = 0;
  while (i < file.lines.size()) {
    const SourceLine& head = file.lines[i++];
    if (IsCommentOrBlank(head.text)) continue;
    int code = -1;
    if (std::sscanf(head.text.c_str(), "glyph %d", &code) != 1) {
      FailAt(file, head.number, "expected \"glyph <code>\", found \"%s\"", head.text.c_str());
    }
    if (code < first || code > last) {
      FailAt(file, head.number, "code %d is outside %d to %d", code, first, last);
    }
    if (allowed != nullptr && !allowed(code)) FailAt(file, head.number, "code %d must stay blank", code);
    GlyphArt& glyph = glyphs[static_cast<size_t>(code)];
    if (glyph.line != 0) {
      FailAt(file, head.number, "glyph %d already drawn at line %d", code, glyph.line);
    }
    glyph.line = head.number;
    glyph.pixels.assign(static_cast<size_t>(rows), std::vector<bool>(static_cast<size_t>(columns)));
    for (int j = 0; j < rows; ++j) {
      if (i >= file.lines.size()) {
        FailAt(file, head.number, "glyph %d has %d rows, needs %d", code, j, rows);
      }
      const SourceLine& row = file.lines[i++];
      if (row.text.size() != static_cast<size_t>(columns) ||
          row.text.find_first_not_of(".#") != std::string::npos) {
        FailAt(file, row.number, "glyph %d row %d must be %d characters of '.' and '#'", code, j + 1,
               columns);
      }
      for (int k = 0; k < columns; ++k)
        glyph.pixels[static_cast<size_t>(j)][static_cast<size_t>(k)] = row.text[static_cast<size_t>(k)] == '#';
    }
  }
  return glyphs;
}
