// The song assembler: note names, the module layout it writes, and the
// mistakes in a song source that must stop the build.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/hsc_asm_lib.h"

namespace {

SourceFile SourceOf(const std::string& text) {
  SourceFile file{"test.hsct", {}};
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) file.lines.push_back({++number, line});
  return file;
}

std::string EmptyRow(int row) {
  std::string text = (row < 10 ? "0" : "") + std::to_string(row);
  for (int ch = 0; ch < 9; ++ch) text += ch == 0 ? "  ... .." : " | ... ..";
  return text;
}

// A small song: two patterns, three order entries, two instruments. Row 0
// of pattern 0 sets the speed; a few cells carry notes, a key-off and an
// instrument change. `edit` may replace any line before assembly.
std::vector<std::string> SmallSongLines() {
  std::vector<std::string> lines = {
      "# a test song",
      "size 3891",
      "patterns 2",
      "orders 3",
      "instrument 0 bass mod 01 16 F5 47 00  car 21 00 F3 26 00  c0 0A",
      "instrument 5 keys mod 02 5A F1 13 01  car 61 C0 E1 14 02  c0 08  fine 3",
      "order 0 1",
      "order 0",
      "pattern 0",
      "00  C-4 F2 | A-4 .. | C#0 .. | C-8 .. | OFF .. | INS 05 | B-3 1F | ... .. | ... ..   # speed",
  };
  for (int row = 1; row < 64; ++row) lines.push_back(EmptyRow(row));
  lines.push_back("pattern 1");
  for (int row = 0; row < 64; ++row) lines.push_back(EmptyRow(row));
  return lines;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace

TEST(HscAssembler, NamesNotesBySoundingPitch) {
  const struct {
    const char* name;
    int byte;
  } cases[] = {
      {"C-4", 48}, {"A-4", 57}, {"C#0", 1}, {"C-8", 96}, {"B-7", 95}, {"F#2", 30},
      {"C-0", -1}, {"C#8", -1}, {"H-4", -1}, {"C-9", -1}, {"c-4", -1}, {"C4", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(HscNoteByte(c.name), c.byte) << c.name;
}

TEST(HscAssembler, WritesTheModuleLayout) {
  std::vector<uint8_t> module;
  HscError error;
  ASSERT_TRUE(AssembleHsc(SourceOf(Join(SmallSongLines())), module, error)) << error.message;
  ASSERT_EQ(module.size(), 3891u);

  // Instrument 0: carrier and modulator interleaved register by register.
  const uint8_t bass[12] = {0x21, 0x01, 0x00, 0x16, 0xF3, 0xF5, 0x26, 0x47, 0x0A, 0x00, 0x00, 0x00};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(module[static_cast<size_t>(i)], bass[i]) << "byte " << i;
  // Instrument 5: level bytes with bit 6 set are stored with bit 7 flipped,
  // waveforms and the fine tune in the high nibble.
  const uint8_t keys[12] = {0x61, 0x02, 0x40, 0xDA, 0xE1, 0xF1, 0x14, 0x13, 0x08, 0x02, 0x01, 0x30};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(module[60 + static_cast<size_t>(i)], keys[i]) << "byte " << i;
  // Undefined instruments stay zero.
  for (size_t i = 12; i < 60; ++i) EXPECT_EQ(module[i], 0) << "byte " << i;

  const size_t orders = 1536;
  EXPECT_EQ(module[orders], 0);
  EXPECT_EQ(module[orders + 1], 1);
  EXPECT_EQ(module[orders + 2], 0);
  for (size_t i = 3; i < 51; ++i) EXPECT_EQ(module[orders + i], 0xFF) << "order byte " << i;

  const size_t row0 = 1587;
  const uint8_t cells[18] = {48, 0xF2, 57, 0, 1, 0, 96, 0, 0x7F, 0, 0x80, 5, 47, 0x1F, 0, 0, 0, 0};
  for (int i = 0; i < 18; ++i) EXPECT_EQ(module[row0 + static_cast<size_t>(i)], cells[i]) << "cell byte " << i;
  for (size_t i = row0 + 18; i < module.size(); ++i) ASSERT_EQ(module[i], 0) << "byte " << i;
}

TEST(HscAssembler, RejectsMalformedSongs) {
  const struct {
    const char* what;
    int line;               // line to replace, 1-based; 0 appends
    std::string text;
    int errorLine;          // 0: an error about the whole file
    const char* message;    // part of the error message
  } cases[] = {
      {"size not what the patterns make", 2, "size 3892", 0, "2 patterns make 3891"},
      {"more patterns declared than written", 3, "patterns 3", 0, "declares 3 patterns but has 2"},
      {"fewer order entries than declared", 4, "orders 4", 0, "declares 4 order entries but has 3"},
      {"order entry without its pattern", 8, "order 2", 0, "names pattern 2"},
      {"no speed on the loop's first row", 10, EmptyRow(0), 0, "must set the speed"},
      {"unknown note name", 11, "01  H-4 .. | ... .. | ... .. | ... .. | ... .. | ... .. | ... .. | ... .. | ... ..", 11, "is no note"},
      {"effect not hex", 11, "01  ... GG | ... .. | ... .. | ... .. | ... .. | ... .. | ... .. | ... .. | ... ..", 11, "not two hex digits"},
      {"a cell missing", 11, "01  ... .. | ... .. | ... .. | ... .. | ... .. | ... .. | ... .. | ... ..", 11, "9 cells"},
      {"rows out of order", 11, EmptyRow(2), 11, "expected row 1"},
      {"a pattern short of 64 rows", 73, "pattern 1", 73, "has 63 rows"},
      {"instrument defined twice", 6, "instrument 0 bass mod 01 16 F5 47 00 car 21 00 F3 26 00 c0 0A", 6, "defined twice"},
      {"waveform out of range", 5, "instrument 0 bass mod 01 16 F5 47 04 car 21 00 F3 26 00 c0 0A", 5, "waveform"},
      {"instrument without carrier", 5, "instrument 0 bass mod 01 16 F5 47 00 c0 0A", 5, "needs mod, car and c0"},
      {"instrument change past 127", 11, "01  INS 80 | ... .. | ... .. | ... .. | ... .. | ... .. | ... .. | ... .. | ... ..", 11, "over 7F"},
      {"unknown directive", 1, "tempo 120", 1, "unknown line"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = SmallSongLines();
    lines[static_cast<size_t>(c.line - 1)] = c.text;
    std::vector<uint8_t> module;
    HscError error;
    EXPECT_FALSE(AssembleHsc(SourceOf(Join(lines)), module, error)) << c.what;
    EXPECT_EQ(error.line, c.errorLine) << c.what << ": " << error.message;
    EXPECT_NE(error.message.find(c.message), std::string::npos) << c.what << ": " << error.message;
  }
}
