// Turns the promo's lettering art (promo/content/overlay.txt) into
// `OverlayMask`: 126 rows of 320 cells, 1 where the art has '#'.
//
//   overlay_mask_tool OVERLAY.txt OUT.cpp
//
// Every art line must hold exactly 320 cells of '#' or '.'; lines starting
// with "//" and blank lines are notes.

#include <cstdio>
#include <sstream>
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

std::string Generate(const std::vector<std::string>& rows) {
  std::ostringstream out;
  out << "// Generated from promo/content/overlay.txt by overlay_mask_tool: edit the source.\n"
         "#include \"promo/content.h\"\n\n"
         "const uint8_t OverlayMask[kOverlayCells] = {\n";
  for (const auto& row : rows) {
    out << "   ";
    for (char cell : row) out << (cell == '#' ? " 1," : " 0,");
    out << "\n";
  }
  out << "};\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: overlay_mask_tool OVERLAY.txt OUT.cpp\n");
    return 2;
  }
  std::vector<std::string> rows;
  ReadArt(argv[1], rows);
  WriteGeneratedText(argv[2], Generate(rows));
  return 0;
}
