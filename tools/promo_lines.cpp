// Turns the promo's board lines (promo/content/lines.txt) into the
// `PromoLines` table: 30 records of a length byte and 30 characters.
//
//   promo_lines_tool LINES.txt OUT.cpp
//
// The placeholder {BOARD_NUMBER} becomes a reference to kHomeBoardNumber,
// so the number has one source and the table follows it at every build.

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tools/content_source.h"

namespace {

// ReadRecords rejects the file unless it has exactly this many '>' lines.
constexpr int kRecords = 30;
constexpr int kMaxLength = 30;
// Each placeholder expands to this many cells, and the generated static_assert ties it to
// kHomeBoardNumber's length without its terminator, so a line using the number keeps 16 of its 30
// cells for text.
constexpr int kNumberLength = 14;
const std::string kPlaceholder = "{BOARD_NUMBER}";

// One byte of a record: a character, or character k of the board number.
struct Cell {
  bool fromNumber;
  int value;
};

// The placeholder is tried at each position before the character there, so "Tel {BOARD_NUMBER}"
// becomes 4 plain cells and 14 number cells, 18 in all. The length check runs after the whole
// line, so the message gives the full expanded count.
void ParseRecord(const std::string& text, const SourceFile& file, int number, std::vector<Cell>& cells) {
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, kPlaceholder.size(), kPlaceholder) == 0) {
      for (int k = 0; k < kNumberLength; ++k) cells.push_back({true, k});
      i += kPlaceholder.size();
      continue;
    }
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 32 || c > 126) FailAt(file, number, "only printable ASCII characters may appear");
    cells.push_back({false, c});
    ++i;
  }
  if (static_cast<int>(cells.size()) > kMaxLength)
    FailAt(file, number, "the line has %zu characters, at most %d fit", cells.size(), kMaxLength);
}

void ReadRecords(const char* path, std::vector<std::vector<Cell>>& records) {
  const SourceFile file = ReadSource(path);
  for (const SourceLine& line : file.lines) {
    // Lines not starting with '>' are skipped, and a bare ">" yields an empty record of length 0.
    if (line.text.empty() || line.text[0] != '>') continue;
    std::string text;
    if (line.text.size() > 1) {
      if (line.text[1] != ' ') FailAt(file, line.number, "a record is \">\" then one space then the text");
      text = line.text.substr(2);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    // The record is appended before parsing so that records.back() is the vector ParseRecord
    // fills.
    records.emplace_back();
    ParseRecord(text, file, line.number, records.back());
  }
  if (static_cast<int>(records.size()) != kRecords)
    Fail("%s has %zu records, the promo shows %d", path, records.size(), kRecords);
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
    // The length byte counts expanded cells, and the row is then padded with zeros to kMaxLength
    // bytes: 18 cells give "18," then 18 values and 12 zeros.
    out << "    " << record.size() << ",";
    for (int i = 0; i < kMaxLength; ++i) {
      if (i >= static_cast<int>(record.size())) {
        out << " 0,";
      } else if (record[i].fromNumber) {
        // Number cells become expressions indexing kHomeBoardNumber, so the table takes the digits
        // from there at compile time.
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
  ReadRecords(argv[1], records);
  WriteGeneratedText(argv[2], Generate(records));
  return 0;
}
