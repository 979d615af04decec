#include "machine/final_report.h"

#include <cstdio>
#include <cstring>

#include "machine/display.h"
#include "machine/services.h"

namespace {

constexpr uint8_t kReportAttribute = 7;  // light grey on black, as DOS wrote it
bool OnTextPage = false;

}  // namespace

void ShowFinalErrorsOnTextPage(bool on) { OnTextPage = on; }

void ReportFinalError(const char* line) {
  std::fprintf(stderr, "%s\n", line);
  if (!OnTextPage) return;
  SetDisplayMode(kTextMode);
  // Rows of at most 80 characters, broken after a space where there is one.
  const int length = static_cast<int>(std::strlen(line));
  int row = 0;
  for (int at = 0; at < length && row < kTextRows - 1; ++row) {
    int end = at + kTextColumns;
    if (end < length) {
      int space = end;
      while (space > at && line[space - 1] != ' ') --space;
      if (space > at) end = space;
    } else {
      end = length;
    }
    for (int column = 0; at + column < end; ++column)
      WriteTextCell(row, column, static_cast<uint8_t>(line[at + column]), kReportAttribute);
    at = end;
  }
  SetCursorPosition(row, 0);
}
