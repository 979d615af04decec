// The content tools stop the build on a broken source and name the file and
// line. Each case takes a real source, breaks one rule and runs the tool.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Reads the whole file as bytes; a file that cannot be opened comes back as an empty string, which
// Check turns into a failed assertion.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Binary mode writes the broken text byte for byte, so the line numbers LineOf counts are the ones
// the tool sees.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

int LineOf(const std::string& text, size_t offset) {
  int line = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) line += text[i] == '\n' ? 1 : 0;
  return line;
}

// One broken-source case: which tool runs on which real source, the single text edit that breaks
// it, and what the error must say and where.
struct Broken {
  const char* name;
  const char* tool;     // command line before the two file arguments
  const char* source;   // the real source the case starts from
  const char* options;  // after the file arguments
  const char* from;     // first occurrence replaced...
  const char* to;       // ...by this
  // Null skips the check on the reported line.
  const char* anchor;   // the reported line is the one where this ends, in the broken text
  const char* message;  // part of the error message
};

// Options for the info text source, which Check passes when a case leaves `options` null and its
// source is not the end screen.
const std::string kInfoOptions =
    "--name InfoLines --records 208 --bytes 102 --widest 316 --empty 2 --plain-starts 7 "
    "--colours 1,3,7,8,9,11,14,15 --font-chars";
const std::string kEndOptions =
    "--name EndLines --records 10 --bytes 105 --max-chars 79 --space-first --colours 3,7,8,9,11,15";

// Edits the source, writes it to the temp directory, runs the tool through the shell with stderr
// sent to a file, then expects a nonzero exit, the message text, and a message that begins with
// "path:line:".
void Check(const Broken& c, const std::string& options) {
  SCOPED_TRACE(c.name);
  std::string text = ReadFile(c.source);
  ASSERT_FALSE(text.empty()) << c.source;
  // An ASSERT here stops the case when the source no longer holds `from`, so unbroken text is
  // never run and taken for a pass.
  const size_t at = text.find(c.from);
  ASSERT_NE(at, std::string::npos) << c.from;
  text.replace(at, std::strlen(c.from), c.to);

  const std::string dir = testing::TempDir();
  const std::string source = dir + "broken_" + c.name + ".txt";
  const std::string output = dir + "broken_" + c.name + ".cpp";
  const std::string errors = dir + "broken_" + c.name + ".err";
  WriteFile(source, text);
  const std::string command = std::string(c.tool) + " " + source + " " + output + " " + options +
                              " 2> " + errors;
  const int status = std::system(command.c_str());
  EXPECT_NE(status, 0) << command;

  const std::string message = ReadFile(errors);
  EXPECT_NE(message.find(c.message), std::string::npos) << message;
  if (c.anchor != nullptr) {
    const size_t anchor = text.find(c.anchor);
    ASSERT_NE(anchor, std::string::npos) << c.anchor;
    // The last character of the anchor, so an anchor spanning lines names its final line: "glyph
    // 65 A\n.#." points at the row below the header.
    const size_t end = anchor + std::strlen(c.anchor) - 1;
    const std::string where = source + ":" + std::to_string(LineOf(text, end)) + ":";
    // rfind with position 0 matches only at the very start, so the message must begin with the
    // location.
    EXPECT_EQ(message.rfind(where, 0), 0u) << message;
  }
}

TEST(ContentTools, RejectBrokenSourcesNamingFileAndLine) {
  const Broken cases[] = {
      {"font_gap_column", GLYPH_FONT_TOOL, READER_FONT_SOURCE, "", "glyph 72 H\n#.#.", "glyph 72 H\n#.##",
       "glyph 72", "uses column 4"},
      {"font_row_eight", GLYPH_FONT_TOOL, READER_FONT_SOURCE, "", "glyph 103 g\n....\n.##.\n#...\n#.#.\n#.#.\n.##.\n....\n....",
       "glyph 103 g\n....\n.##.\n#...\n#.#.\n#.#.\n.##.\n....\n.#..", "glyph 103", "uses row 8"},
      {"font_short_row", GLYPH_FONT_TOOL, READER_FONT_SOURCE, "", "glyph 65 A\n.#..", "glyph 65 A\n.#.",
       "glyph 65 A\n.#.", "4 characters"},
      {"font_missing", GLYPH_FONT_TOOL, READER_FONT_SOURCE, "", "glyph 126", "glyph 127", "glyph 127",
       "must stay blank"},
      {"lettering_margin", LETTERING_TOOL, READER_LETTERING_SOURCE, "", "\n....................",
       "\n..........#.........", "\n..........#", "must stay in columns 21 to 287"},
      {"info_colour", COLOUR_TEXT_TOOL, READER_INFO_SOURCE, nullptr, "|{15}VALDORIEL", "|{12}VALDORIEL",
       "|{12}VALDORIEL", "colour {12}"},
      {"info_bad_code", COLOUR_TEXT_TOOL, READER_INFO_SOURCE, nullptr, "|{15}VALDORIEL", "|{16}VALDORIEL",
       "|{16}VALDORIEL", "colour code"},
      {"info_too_wide", COLOUR_TEXT_TOOL, READER_INFO_SOURCE, nullptr, "{3}In alphabethic order",
       "{3}In alphabethic order, and with these words this line runs far too long for the screen",
       "In alphabethic order,", "pixels wide"},
      {"end_no_space", COLOUR_TEXT_TOOL, READER_END_SOURCE, nullptr, "| {8}(c)", "|{8}(c)", "|{8}(c)",
       "begins with a space"},
  };
  // An empty options string means the tool takes none; null picks the end screen's or the info
  // text's options by comparing the source path.
  for (const Broken& c : cases) {
    const std::string source = c.source;
    std::string options = c.options != nullptr ? c.options : "";
    if (c.options == nullptr) options = source == READER_END_SOURCE ? kEndOptions : kInfoOptions;
    Check(c, options);
  }
}

// A blank last row would leave the logo's row 42 dark.
TEST(ContentTools, LetteringNeedsSetPixelsInItsLastRow) {
  std::string text = ReadFile(READER_LETTERING_SOURCE);
  // The last '.' or '#' in the file lies on the last art row; its line starts just after the
  // newline before it, or at offset 0 when there is none, since npos + 1 wraps to 0.
  const size_t end = text.find_last_of(".#");
  ASSERT_NE(end, std::string::npos);
  const size_t start = text.rfind('\n', end) + 1;
  // The row keeps its length and only loses its set pixels, so the one rule broken is the blank
  // last row.
  text.replace(start, end + 1 - start, std::string(end + 1 - start, '.'));
  const std::string source = testing::TempDir() + "blank_last_row.txt";
  const std::string errors = testing::TempDir() + "blank_last_row.err";
  WriteFile(source, text);
  const std::string command = std::string(LETTERING_TOOL) + " " + source + " " + testing::TempDir() +
                              "blank_last_row.cpp 2> " + errors;
  EXPECT_NE(std::system(command.c_str()), 0);
  // The error must name the blanked row's own line.
  const std::string where = source + ":" + std::to_string(LineOf(text, start)) + ":";
  EXPECT_EQ(ReadFile(errors).rfind(where, 0), 0u) << ReadFile(errors);
  EXPECT_NE(ReadFile(errors).find("the last row needs set pixels"), std::string::npos) << ReadFile(errors);
}

TEST(ContentTools, InfoTextMustHaveAllItsLines) {
  std::string text = ReadFile(READER_INFO_SOURCE);
  // The start of the last record line; erasing after the newline drops that record and everything
  // after it, leaving 207 of the 208.
  const size_t last = text.rfind("\n|");
  ASSERT_NE(last, std::string::npos);
  text.erase(last + 1);
  const std::string source = testing::TempDir() + "short_info.txt";
  const std::string errors = testing::TempDir() + "short_info.err";
  WriteFile(source, text);
  const std::string command = std::string(COLOUR_TEXT_TOOL) + " " + source + " " +
                              testing::TempDir() + "short_info.cpp " + kInfoOptions + " 2> " + errors;
  EXPECT_NE(std::system(command.c_str()), 0);
  EXPECT_NE(ReadFile(errors).find("207 records, InfoLines needs exactly 208"), std::string::npos)
      << ReadFile(errors);
}

// The Windows edition's icon: an icon directory of four PNG pictures, each
// entry naming its size (0 for 256) and where its picture lies in the file.
TEST(ContentTools, WindowIconMakesAWindowsIconOfFourPngs) {
  const std::string icon = testing::TempDir() + "valdoriel.ico";
  const std::string command = std::string(WINDOW_ICON_TOOL) + " " + READER_LETTERING_SOURCE + " " + icon;
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string bytes = ReadFile(icon);
  // A little-endian number of `count` bytes at `at`: bytes 01 00 read as 1.
  auto number = [&bytes](size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
  };
  // A 6-byte directory header followed by four 16-byte entries.
  ASSERT_GE(bytes.size(), 6u + 4 * 16);
  // Reserved field 0, type 1, image count 4.
  EXPECT_EQ(number(0, 2), 0u);
  EXPECT_EQ(number(2, 2), 1u);  // an icon, not a cursor
  ASSERT_EQ(number(4, 2), 4u);
  const uint32_t sizes[] = {16, 32, 48, 256};
  for (int i = 0; i < 4; ++i) {
    const size_t entry = 6 + 16 * static_cast<size_t>(i);
    // Width and height take one byte each, so 256 is stored as 0.
    EXPECT_EQ(number(entry, 1), sizes[i] % 256) << "entry " << i;
    EXPECT_EQ(number(entry + 1, 1), sizes[i] % 256) << "entry " << i;
    // Bytes 8 to 11 of an entry hold the picture's length, bytes 12 to 15 its offset in the file.
    const uint32_t length = number(entry + 8, 4);
    const uint32_t offset = number(entry + 12, 4);
    ASSERT_LE(static_cast<size_t>(offset) + length, bytes.size()) << "entry " << i;
    // More than 24 bytes covers the signature, the IHDR length and type, and the width and height
    // read below.
    ASSERT_GT(length, 24u) << "entry " << i;
    EXPECT_EQ(bytes.substr(offset, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << "entry " << i;
    // The PNG's own header says the same size (big-endian width, height).
    const std::string width = bytes.substr(offset + 16, 4);
    // Only the two low bytes of the width are compared; 256 reads as 0x01, 0x00.
    EXPECT_EQ(static_cast<uint8_t>(width[2]) << 8 | static_cast<uint8_t>(width[3]), static_cast<int>(sizes[i]))
        << "entry " << i;
  }
}

}  // namespace
