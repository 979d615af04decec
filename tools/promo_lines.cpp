// Turns the promo's board lines (promo/content/lines.txt) into the
// `PromoLines` table: 30 records of a length byte and 30 characters.
//
//   promo_lines_tool LINES.txt OUT.cpp
//
// The placeholder {BOARD_NUMBER} becomes a reference to kHomeBoardNumber,
// so the number has one source and the table follows it at every build.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/content_source.h"

namespace {

constexpr int kRecords = 30;
constexpr int kMaxLength = 30;
constexpr int kNumberLength = 14;
const std::string kPlaceholder = "{BOARD_NUMBER}";

// One byte of a record: a character, or character k of the board number.
struct Cell {
  bool fromNumber;
  int value;
};

bool Fail(const std::string& where, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", where.c_str(), message.c_str());
  return false;
}

bool ParseRecord(const std::string& text, const std::string& where, std::vector<Cell>& cells) {
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, kPlaceholder.size(), kPlaceholder) == 0) {
      for (int k = 0; k < kNumberLength; ++k) cells.push_back({true, k});
      i += kPlaceholder.size();
      continue;
    }
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 32 || c > 126) return Fail(where, "only printable ASCII characters may appear");
    cells.push_back({false, c});
    ++i;
  }
  if (static_cast<int>(cells.size()) > kMaxLength)
    return Fail(where, "the line has " + std::to_string(cells.size()) + " characters, at most " +
                           std::to_string(kMaxLength) + " fit");
  return true;
}

bool ReadRecords(const char* path, std::vector<std::vector<Cell>>& records) {
  std::ifstream in(path);
  if (!in) return Fail(path, "cannot read");
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] != '>') continue;
    std::string where = std::string(path) + ":" + std::to_string(number);
    std::string text;
    if (line.size() > 1) {
      if (line[1] != ' ') return Fail(where, "a record is \">\" then one space then the text");
      text = line.substr(2);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    records.emplace_back();
    if (!ParseRecord(text, where, records.back())) return false;
  }
  if (static_cast<int>(records.size()) != kRecords)
    return Fail(path, "has " + std::to_string(records.size()) + " records, the promo shows " +
                          std::to_string(kRecords));
  return true;
}

std::string Generate(const std::vector<std::vector<Cell>>& records) {
  std::ostringstream out;
  out << "// Generated from promo/content/lines.txt by promo_lines_tool: edit the source.\n"
         "#include \"promo/content.h\"\n"
         "#include \"settings/home_board.h\"\n\n"
         "static_assert(sizeof(kHomeBoardNumber) - 1 == "
      << kNumberLength
      << ", \"the board lines leave room for a 14-character number\");\n\n"
         "const uint8_t PromoLines[kPromoLineCount * kPromoLineBytes] = {\n";
  for (const auto& record : records) {
    out << "    " << record.size() << ",";
    for (int i = 0; i < kMaxLength; ++i) {
      if (i >= static_cast<int>(record.size())) {
        out << " 0,";
      } else if (record[i].fromNumber) {
        out << " static_cast<uint8_t>(kHomeBoardNumber[" << record[i].value << "]),";
      } else {
        out << " " << record[i].value << ",";
      }
    }
    out << "\n";
  }
  out << "};\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: promo_lines_tool LINES.txt OUT.cpp\n");
    return 2;
  }
  std::vector<std::vector<Cell>> records;
  if (!ReadRecords(argv[1], records)) return 1;
  WriteGeneratedText(argv[2], Generate(records));
  return 0;
}
