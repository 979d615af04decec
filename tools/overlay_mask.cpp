// Turns the promo's lettering art (promo/content/overlay.txt) into
// `OverlayMask`: 126 rows of 320 cells, 1 where the art has '#'.
//
//   overlay_mask_tool OVERLAY.txt OUT.cpp
//
// Every art line must hold exactly 320 cells of '#' or '.'; lines starting
// with "//" and blank lines are notes.

#include <cstdio>
#include <string>
#include <vector>

#include "tools/content_source.h"

namespace {

constexpr size_t kRows = 126;
constexpr size_t kColumns = 320;

void ReadArt(const char* path, std::vector<std::string>& rows) {
  const SourceFile file = ReadSource(path);
  for (const SourceLine& line : file.lines) {
    if (line.text.empty() || line.text.rfind("//", 0) == 0) continue;
    if (line.text.size() != kColumns)
      FailAt(file, line.number, "an art row has %zu cells, this one %zu", kColumns, line.text.size());
    if (line.text.find_first_not_of("#.") != std::string::npos)
      FailAt(file, line.number, "cells are '#' (lettering) or '.' (none)");
    rows.push_back(line.text);
  }
  if (rows.size() != kRows) Fail("%s has %zu art rows, the mask has %zu", path, rows.size(), kRows);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: overlay_mask_tool OVERLAY.txt OUT.cpp\n");
    return 2;
  }
  std::vector<std::string> rows;
  ReadArt(argv[1], rows);
  std::vector<uint8_t> cells;
  for (const auto& row : rows)
    for (char cell : row) cells.push_back(cell == '#' ? 1 : 0);
  WriteByteTable(argv[2], "promo/content.h", "const uint8_t OverlayMask[kOverlayCells]", cells,
                 BaseName(argv[1]));
  return 0;
}
