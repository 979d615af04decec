// The reader's texts as compiled and as the program prints them: the info
// text and the end screen come out of the program as their sources read,
// the info text's sections and addresses, the status line byte for byte,
// and the end screen's rows. (The text tool checks record sizes, widths,
// colour sets and glyphs itself.)
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "draw/content.h"
#include "settings/home_board.h"
#include "tests/run_util.h"

namespace {

struct Cell {
  uint8_t character;
  int colour;
};

bool IsColourCode(uint8_t b) { return b >= 224 && b <= 239; }

// The characters of a ColourLine with the colour each is drawn in, starting
// from `colour`, which the line leaves at its last code.
std::vector<Cell> Decode(const uint8_t* record, int& colour) {
  std::vector<Cell> cells;
  for (int i = 1; i <= record[0]; ++i) {
    if (IsColourCode(record[i])) {
      colour = record[i] - 224;
    } else {
      cells.push_back({record[i], colour});
    }
  }
  return cells;
}

std::string Text(const std::vector<Cell>& cells) {
  std::string text;
  for (const Cell& c : cells) text.push_back(static_cast<char>(c.character));
  return text;
}

const uint8_t* Info(int line) { return InfoLines[line - kFirstInfoLine]; }

std::string InfoText(int line) {
  int colour = 0;
  return Text(Decode(Info(line), colour));
}

std::string AllInfoText(int first, int last) {
  std::string text;
  for (int line = first; line <= last; ++line) text += InfoText(line) + "\n";
  return text;
}

TEST(InfoText, OnlyLines9And213AreEmpty) {
  std::set<int> empty;
  for (int line = kFirstInfoLine; line <= kLastInfoLine; ++line) {
    if (Info(line)[0] == 0) empty.insert(line);
  }
  EXPECT_EQ(empty, (std::set<int>{9, 213}));
}

// Each section opens with three frame lines (the font test draws them);
// the title stands in colour 15 between two vertical lines in colour 1 on
// the second.
TEST(InfoText, SectionTitlesStandInTheirFramesWhereTheLayoutPutsThem) {
  struct Section {
    int firstLine;
    const char* title;
  };
  const Section sections[] = {
      {12, "Who Are We ?"},    {36, "E-Mailing Us"},           {54, "Our Story"},
      {74, "Our Successes So Far"}, {94, "Applying For Valdoriel"}, {113, "Our Boards"},
      {147, "Internet"},       {167, "News"},                  {180, "Greetings"},
  };
  for (const Section& s : sections) {
    SCOPED_TRACE(s.title);
    int colour = 0;
    Decode(Info(s.firstLine), colour);
    const std::vector<Cell> middle = Decode(Info(s.firstLine + 1), colour);
    ASSERT_GE(middle.size(), 3u);

    const std::string inner = Text(middle).substr(1, middle.size() - 2);
    EXPECT_EQ(inner.find(s.title), 1u) << inner;
    EXPECT_EQ(middle.front().character, 179);
    EXPECT_EQ(middle.front().colour, 1);
    EXPECT_EQ(middle.back().character, 179);
    EXPECT_EQ(middle.back().colour, 1);
    for (size_t i = 1; i + 1 < middle.size(); ++i) {
      if (middle[i].character != ' ') {
        EXPECT_EQ(middle[i].colour, 15) << "title column " << i;
      }
    }
  }
}

TEST(InfoText, OpeningLinesNameTheGroupTheVersionAndTheKeys) {
  EXPECT_NE(InfoText(6).find("VALDORIEL"), std::string::npos);
  EXPECT_NE(InfoText(6).find("v4.25"), std::string::npos);
  for (const char* key : {"<Up>", "<Down>", "<PgUp>", "<PgDn>", "<Home>", "<End>"}) {
    EXPECT_NE(InfoText(11).find(key), std::string::npos) << key;
  }
  EXPECT_NE(InfoText(15).find("In alphabethic order"), std::string::npos);
}

TEST(InfoText, ApplyingSectionInvitesToPressAAndUploadToTheHomeBoard) {
  const std::string section = AllInfoText(97, 112);
  EXPECT_NE(section.find("[A]"), std::string::npos);
  EXPECT_NE(section.find("NoRtHeRn StAtIoN"), std::string::npos);
  EXPECT_NE(section.find(kHomeBoardNumber), std::string::npos);
  EXPECT_NE(AllInfoText(116, 146).find(kHomeBoardNumber), std::string::npos);
}

TEST(InfoText, NewsItemsOpenWithADash) {
  for (int line = 170; line <= 178; ++line) {
    EXPECT_EQ(InfoText(line).rfind("- ", 0), 0u) << "line " << line;
  }
}

// Every host and mail address is fictional, and so is every phone number.
TEST(InfoText, AddressesAndNumbersAreFictional) {
  const std::string text = AllInfoText(kFirstInfoLine, kLastInfoLine);
  size_t start = 0;
  int hosts = 0;
  int numbers = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(" \n()", start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    while (!word.empty() && (word.back() == '.' || word.back() == ',')) word.pop_back();
    const bool host = word.find('@') != std::string::npos || word.rfind("www.", 0) == 0 ||
                      word.rfind("ftp.", 0) == 0 || word.rfind("irc.", 0) == 0 ||
                      word.rfind("members.", 0) == 0;
    if (host) {
      ++hosts;
      EXPECT_NE(word.find(".invalid"), std::string::npos) << word;
    }
    if (word.size() > 1 && word[0] == '+' && word[1] >= '0' && word[1] <= '9') {
      ++numbers;
      EXPECT_EQ(word.rfind("+99-", 0), 0u) << word;
      EXPECT_NE(word.find("-555"), std::string::npos) << word;
    }
    start = end + 1;
  }
  EXPECT_GT(hosts, 10);
  EXPECT_GT(numbers, 20);
}

TEST(StatusLine, IsExactlyTheGivenColourLine) {
  const struct {
    int colour;
    const char* text;
  } parts[] = {{9, "Valdoriel "}, {11, "Lorecard Reader "}, {7, "v4.25    "}, {15, "7"},
               {7, "-"},          {15, "3"},                {7, "-"},          {15, "1998"}};
  std::vector<uint8_t> expected;
  for (const auto& part : parts) {
    expected.push_back(static_cast<uint8_t>(224 + part.colour));
    for (const char* p = part.text; *p != '\0'; ++p) expected.push_back(static_cast<uint8_t>(*p));
  }
  ASSERT_EQ(expected.size(), 51u);
  EXPECT_EQ(std::vector<uint8_t>(StatusLine + 1, StatusLine + 1 + StatusLine[0]), expected);
}

TEST(EndLines, PictureRowsAreAsciiAndTwoSquaredWithBlankRowEight) {
  bool squared = false;
  for (int r = 0; r < 7; ++r) {
    int colour = 0;
    for (const Cell& c : Decode(EndLines[r], colour)) {
      EXPECT_TRUE((c.character >= 32 && c.character <= 126) || c.character == 253)
          << "record " << r + 1 << " code " << int(c.character);
      squared = squared || c.character == 253;
    }
  }
  EXPECT_TRUE(squared);
  int colour = 0;
  for (const Cell& c : Decode(EndLines[7], colour)) EXPECT_EQ(c.character, ' ');
  const std::string credit = Text(Decode(EndLines[8], colour));
  EXPECT_NE(credit.find("199"), std::string::npos) << credit;
}

TEST(EndLines, RowTenIsTheRuleColouredFromBothEnds) {
  int colour = 0;
  const std::vector<Cell> rule = Decode(EndLines[9], colour);
  ASSERT_EQ(rule.size(), 78u);
  EXPECT_EQ(rule[0].character, ' ');
  EXPECT_EQ(rule[1].character, ' ');
  std::vector<int> colours;
  for (int c : {15, 15, 11, 11, 11, 3, 3, 3, 3}) colours.push_back(c);
  for (int i = 0; i < 58; ++i) colours.push_back(9);
  for (int c : {3, 3, 3, 3, 11, 11, 11, 15, 15}) colours.push_back(c);
  for (size_t i = 0; i < 76; ++i) {
    EXPECT_EQ(rule[i + 2].character, 196) << "column " << i + 2;
    EXPECT_EQ(rule[i + 2].colour, colours[i]) << "column " << i + 2;
  }
}

// The records of a marked-up source as plain text: colour codes dropped,
// "{{" a literal brace, trailing spaces cut.
std::vector<std::string> SourceRecords(const char* path) {
  std::vector<std::string> records;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] != '|') continue;
    std::string text;
    for (size_t i = 1; i < line.size(); ++i) {
      if (line.compare(i, 2, "{{") == 0) {
        text += '{';
        ++i;
      } else if (line[i] == '{') {
        i = line.find('}', i);
      } else {
        text += line[i];
      }
    }
    records.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
  }
  return records;
}

std::vector<std::string> OutputLines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
  return lines;
}

// From the UTF-8 source through the text tool's code page 437 and back out
// through the program's printer: every line as it was written.
TEST(InfoText, PrintedByTheReaderAsTheSourceReads) {
  const RunResult run = RunIn(MakeTempDir("text-round-trip"), READER_BINARY, {"--text"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> source = SourceRecords(READER_INFO_SOURCE);
  ASSERT_EQ(source.size(), static_cast<size_t>(kInfoLineCount));
  EXPECT_EQ(OutputLines(run.out), source);
}

// The end screen the reader leaves on the text page, printed when it ends.
TEST(EndLines, LeftOnThePageAsTheSourceReads) {
  const std::string dir = MakeTempDir("end-round-trip");
  WriteFile(dir + "/keys", "70 tap Escape\n");
  const RunResult run = RunIn(dir, READER_BINARY, {"--headless", "--keys", "keys"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> source = SourceRecords(READER_END_SOURCE);
  ASSERT_EQ(source.size(), static_cast<size_t>(kEndLineCount));
  EXPECT_EQ(OutputLines(run.out), source);
}

}  // namespace
