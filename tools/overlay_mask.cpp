// Turns the promo's lettering art (promo/content/overlay.txt) into
// `OverlayMask`: 126 rows of 320 cells, 1 where the art has '#'.
//
//   overlay_mask_tool OVERLAY.txt OUT.cpp
//
// Every art line must hold exactly 320 cells of '#' or '.'; lines starting
// with "//" and blank lines are notes.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/content_source.h"

namespace {

constexpr size_t kRows = 126;
constexpr size_t kColumns = 320;

bool Fail(const std::string& where, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", where.c_str(), message.c_str());
  return false;
}

bool ReadArt(const char* path, std::vector<std::string>& rows) {
  std::ifstream in(path);
  if (!in) return Fail(path, "cannot read");
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.rfind("//", 0) == 0) continue;
    std::string where = std::string(path) + ":" + std::to_string(number);
    if (line.size() != kColumns)
      return Fail(where, "an art row has " + std::to_string(kColumns) + " cells, this one " +
                             std::to_string(line.size()));
    if (line.find_first_not_of("#.") != std::string::npos)
      return Fail(where, "cells are '#' (lettering) or '.' (none)");
    rows.push_back(line);
  }
  if (rows.size() != kRows)
    return Fail(path, "has " + std::to_string(rows.size()) + " art rows, the mask has " +
                          std::to_string(kRows));
  return true;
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
  if (!ReadArt(argv[1], rows)) return 1;
  WriteGeneratedText(argv[2], Generate(rows));
  return 0;
}
