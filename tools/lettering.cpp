// Turns the text art of the reader's lettering into LetteringPicture:
// 320 x 33 bytes, 0 empty and 239 set, set pixels only in columns 21 to
// 287 (the logo pass and the zoom rely on that margin) and some in the
// last row (the logo's row 42 stays alight only from its own pixels).
//
//   lettering <lettering.txt> <out.cpp>
//
// Source: 33 rows of 320 characters, '#' set and '.' empty, after any
// number of '#' comment lines and blank lines at the top.
#include <string>

#include "tools/content_source.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 33;
constexpr int kFirstColumn = 21;
constexpr int kLastColumn = 287;
constexpr uint8_t kSet = 239;

// A line of '.' and '#' alone is a picture row (a comment has words).
bool IsPictureRow(const std::string& text) {
  return !text.empty() && text.find_first_not_of(".#") == std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) Fail("usage: lettering <lettering.txt> <out.cpp>");
  const SourceFile file = ReadSource(argv[1]);

  size_t i = 0;
  for (; i < file.lines.size() && !IsPictureRow(file.lines[i].text); ++i) {
    if (!IsCommentOrBlank(file.lines[i].text)) {
      FailAt(file, file.lines[i].number, "expected a comment or a picture row of '.' and '#'");
    }
  }
  std::vector<uint8_t> bytes;
  int row = 0;
  int lastRowLine = 0;
  for (; i < file.lines.size(); ++i) {
    const SourceLine& line = file.lines[i];
    if (row == kHeight) {
      if (!line.text.empty()) FailAt(file, line.number, "the picture has more than %d rows", kHeight);
      continue;
    }
    if (!IsPictureRow(line.text)) {
      FailAt(file, line.number, "picture row %d may hold only '#' (set) and '.' (empty)", row + 1);
    }
    if (line.text.size() != kWidth) {
      FailAt(file, line.number, "picture row %d has %zu columns, needs %d", row + 1, line.text.size(),
             kWidth);
    }
    for (int x = 0; x < kWidth; ++x) {
      const char c = line.text[static_cast<size_t>(x)];
      if (c == '#' && (x < kFirstColumn || x > kLastColumn)) {
        FailAt(file, line.number, "column %d is set; the lettering must stay in columns %d to %d", x,
               kFirstColumn, kLastColumn);
      }
      bytes.push_back(c == '#' ? kSet : 0);
    }
    lastRowLine = line.number;
    ++row;
  }
  if (row != kHeight) Fail("%s: the picture has %d rows, needs %d", file.path.c_str(), row, kHeight);
  // The last row becomes the logo's row 42, which the logo pass keeps
  // alight only from set pixels of its own.
  bool lastRowSet = false;
  for (int x = 0; x < kWidth; ++x)
    lastRowSet = lastRowSet || bytes[static_cast<size_t>((kHeight - 1) * kWidth + x)] != 0;
  if (!lastRowSet) FailAt(file, lastRowLine, "picture row %d is blank; the last row needs set pixels", kHeight);
  WriteByteTable(argv[2], "draw/content.h",
                 "const uint8_t LetteringPicture[kLetteringWidth * kLetteringHeight]", bytes,
                 BaseName(file.path));
  return 0;
}
