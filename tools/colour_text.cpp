// Turns marked-up text into ColourLine records (length byte first, padded
// with zeros to a fixed record size) and checks the rules the texts live by.
//
//   colour_text <source.txt> <out.cpp> --name NAME --records N --bytes B
//               [--single] [--max-chars C] [--widest PIXELS] [--empty E]
//               [--plain-starts S] [--space-first] [--colours 1,3,7]
//               [--font-chars]
//
// Markup: a record is a line starting with '|'; everything after it, up to
// the line end, is the record (so trailing spaces count). "{N}" with N from
// 0 to 15 is the colour code 224 + N, "{{" a literal '{'. Characters are
// printable ASCII or the code-page-437 characters written as themselves in
// UTF-8 (for example ─ │ ┌ ┘ ∙ ¡ ²). Blank lines and '#' comments between
// records are skipped.
#include <cstring>
#include <set>
#include <string>

#include "draw/text.h"
#include "machine/cp437.h"
#include "tools/content_source.h"
#include "tools/reader_font_set.h"

namespace {

// Width each character counts for, colour codes counting none. For example, a record of 30
// characters is 120 pixels wide.
constexpr int kPixelsPerCharacter = 4;

// Numeric fields left at -1 switch their check off. checkColours records that --colours was given,
// since `colours` alone does not.
struct Options {
  std::string source;
  std::string output;
  std::string name;
  int records = -1;
  int bytes = -1;
  bool single = false;
  int maxChars = -1;
  int widest = -1;
  int empty = -1;
  int plainStarts = -1;
  bool spaceFirst = false;
  bool fontChars = false;
  std::set<int> colours;
  bool checkColours = false;
};

// Accepts only a whole decimal string from 0 to 100000. An empty string, trailing characters or a
// minus sign stop the build through Fail, which does not return.
int Number(const char* option, const char* text) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 0 || value > 100000) {
    Fail("%s needs a number, got \"%s\"", option, text);
  }
  return static_cast<int>(value);
}

Options ParseOptions(int argc, char** argv) {
  if (argc < 3) Fail("usage: colour_text <source.txt> <out.cpp> --name NAME --records N --bytes B ...");
  Options o;
  o.source = argv[1];
  o.output = argv[2];
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    // value() advances i past the option's argument so the loop does not read that argument as an
    // option. It stops the build when the option is last on the command line.
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) Fail("%s needs a value", arg.c_str());
      return argv[++i];
    };
    if (arg == "--name") o.name = value();
    else if (arg == "--records") o.records = Number("--records", value());
    else if (arg == "--bytes") o.bytes = Number("--bytes", value());
    else if (arg == "--single") o.single = true;
    else if (arg == "--max-chars") o.maxChars = Number("--max-chars", value());
    else if (arg == "--widest") o.widest = Number("--widest", value());
    else if (arg == "--empty") o.empty = Number("--empty", value());
    else if (arg == "--plain-starts") o.plainStarts = Number("--plain-starts", value());
    else if (arg == "--space-first") o.spaceFirst = true;
    else if (arg == "--font-chars") o.fontChars = true;
    else if (arg == "--colours") {
      o.checkColours = true;
      std::string list = value();
      size_t start = 0;
      // Using `<=` parses the part after the last comma too. An empty part, from "1,,3" or a
      // trailing comma, fails in Number.
      while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        int colour = Number("--colours", list.substr(start, comma - start).c_str());
        if (colour > 15) Fail("--colours: %d is not a colour 0 to 15", colour);
        o.colours.insert(colour);
        start = comma + 1;
      }
    } else {
      Fail("unknown option %s", arg.c_str());
    }
  }
  // bytes is capped at 255 because each record's length is written into a single byte of the
  // table.
  if (o.name.empty() || o.records < 1 || o.bytes < 1 || o.bytes > 255) {
    Fail("--name, --records and --bytes (1 to 255) are required");
  }
  if (o.single && o.records != 1) Fail("--single needs --records 1");
  return o;
}

// Decodes one UTF-8 character at text[i] and moves i past it; -1 if the
// bytes are not UTF-8 (the text's code points all lie below 0x10000).
long DecodeUtf8(const std::string& text, size_t& i) {
  // One-byte ASCII keeps its value. A continuation byte or a four-byte lead (0xF0 and up) counts
  // as not UTF-8. For example, "─" is E2 94 80: 2, then (2<<6)|0x14 = 0x94, then (0x94<<6)|0 =
  // 0x2500.
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  size_t extra = 0;
  long code = lead;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    code = lead & 0x0F;
  } else if (lead >= 0x80) {
    return -1;
  }
  for (size_t k = 1; k <= extra; ++k) {
    // i + k must still be inside the string. A sequence cut off at the line end fails instead of
    // reading past it.
    if (i + k >= text.size()) return -1;
    const unsigned char next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return -1;
    code = (code << 6) | (next & 0x3F);
  }
  i += extra + 1;
  return code;
}

// Printable ASCII maps to itself. Any other character is looked up only among codes 128 to 255, so
// codes 0 to 31 and 127 are never produced. If a character appeared twice there, the lowest code
// would win.
int CodePage437(long unicode) {
  if (unicode >= 32 && unicode <= 126) return static_cast<int>(unicode);
  for (int k = 0; k < 128; ++k) {
    if (static_cast<long>(kCp437ToUnicode[128 + k]) == unicode) return 128 + k;
  }
  return -1;
}

// line is the source line number, kept so the checks in main can point their errors at the record.
struct Record {
  int line;
  std::vector<uint8_t> bytes;
};

Record Encode(const SourceFile& file, const SourceLine& line, const Options& o) {
  Record record{line.number, {}};
  const std::string& text = line.text;
  // i is a byte index into the line, and column is 1-based, counting the '|' as column 1. For
  // UTF-8 text it counts bytes, not characters.
  size_t i = 1;  // after the '|'
  while (i < text.size()) {
    const size_t column = i + 1;
    if (text[i] == '{') {
      if (i + 1 < text.size() && text[i + 1] == '{') {
        record.bytes.push_back('{');
        i += 2;
        continue;
      }
      const size_t close = text.find('}', i);
      int colour = -1;
      // The closing brace must come one or two characters after '{', so only one or two digits
      // pass. For example, "{12}" gives digits "12" and colour 12, while "{123}" and "{}" fail.
      if (close != std::string::npos && close > i + 1 && close <= i + 3) {
        const std::string digits = text.substr(i + 1, close - i - 1);
        if (digits.find_first_not_of("0123456789") == std::string::npos) colour = std::stoi(digits);
      }
      if (colour < 0 || colour > 15) {
        FailAt(file, line.number, "column %zu: a colour code is {0} to {15}; write {{ for '{'", column);
      }
      record.bytes.push_back(ColourCode(static_cast<uint8_t>(colour)));
      i = close + 1;
      continue;
    }
    const long unicode = DecodeUtf8(text, i);
    const int code = unicode < 0 ? -1 : CodePage437(unicode);
    if (code < 0) {
      FailAt(file, line.number, "column %zu: not a printable code-page-437 character", column);
    }
    // Such a byte would be indistinguishable in the record from a colour code, so these characters
    // are refused.
    if (IsColourCode(static_cast<uint8_t>(code))) {
      FailAt(file, line.number, "column %zu: code %d is a colour code, not a character", column, code);
    }
    if (o.fontChars && !(code == ' ' || HasReaderGlyph(code))) {
      FailAt(file, line.number, "column %zu: code %d has no glyph in the reader's font", column, code);
    }
    record.bytes.push_back(static_cast<uint8_t>(code));
  }
  return record;
}

// Colour codes change colour without taking space, so only the other bytes count towards width.
int CharacterCount(const Record& r) {
  int count = 0;
  for (uint8_t b : r.bytes) count += IsColourCode(b) ? 0 : 1;
  return count;
}


}  // namespace

int main(int argc, char** argv) {
  const Options o = ParseOptions(argc, argv);
  const SourceFile file = ReadSource(o.source);

  std::vector<Record> records;
  for (const SourceLine& line : file.lines) {
    // A line that is just "|" is a valid, empty record. A '|' after leading spaces is neither a
    // record nor a comment, so it fails.
    if (!line.text.empty() && line.text[0] == '|') {
      records.push_back(Encode(file, line, o));
    } else if (!IsCommentOrBlank(line.text)) {
      FailAt(file, line.number, "a record starts with '|', a comment with '#'");
    }
  }
  if (static_cast<int>(records.size()) != o.records) {
    Fail("%s: %zu records, %s needs exactly %d", file.path.c_str(), records.size(), o.name.c_str(),
         o.records);
  }

  int widest = 0;
  int widestLine = 0;
  int empty = 0;
  int plainStarts = 0;
  std::set<int> colours;
  for (const Record& r : records) {
    if (static_cast<int>(r.bytes.size()) > o.bytes) {
      FailAt(file, r.line, "%zu bytes, a record of %s holds at most %d", r.bytes.size(), o.name.c_str(),
             o.bytes);
    }
    const int characters = CharacterCount(r);
    if (o.maxChars >= 0 && characters > o.maxChars) {
      FailAt(file, r.line, "%d characters, at most %d fit", characters, o.maxChars);
    }
    const int pixels = characters * kPixelsPerCharacter;
    if (o.widest >= 0 && pixels > o.widest) {
      FailAt(file, r.line, "%d pixels wide, at most %d fit", pixels, o.widest);
    }
    // The strict `>` keeps the first of several equally wide records as widestLine.
    if (pixels > widest) {
      widest = pixels;
      widestLine = r.line;
    }
    if (r.bytes.empty()) ++empty;
    // Counts records whose text begins in the default colour, before any colour code. Empty
    // records do not count.
    if (!r.bytes.empty() && !IsColourCode(r.bytes[0])) ++plainStarts;
    if (o.spaceFirst && (r.bytes.empty() || r.bytes[0] != ' ')) {
      FailAt(file, r.line, "every record of %s begins with a space", o.name.c_str());
    }
    for (uint8_t b : r.bytes) {
      if (!IsColourCode(b)) continue;
      const int colour = b - kFirstColourCode;
      if (o.checkColours && o.colours.count(colour) == 0) {
        FailAt(file, r.line, "colour {%d} is not one of the colours of %s", colour, o.name.c_str());
      }
      colours.insert(colour);
    }
  }
  if (o.widest >= 0 && widest != o.widest) {
    Fail("%s: the widest record (line %d) is %d pixels, the widest must be exactly %d",
         file.path.c_str(), widestLine, widest, o.widest);
  }
  if (o.empty >= 0 && empty != o.empty) {
    Fail("%s: %d empty records, %s has exactly %d", file.path.c_str(), empty, o.name.c_str(), o.empty);
  }
  if (o.plainStarts >= 0 && plainStarts != o.plainStarts) {
    Fail("%s: %d records begin before their first colour code, exactly %d should", file.path.c_str(),
         plainStarts, o.plainStarts);
  }
  // A used colour that is not in the list has already failed above, so only colours that were
  // never used remain to report here.
  if (o.checkColours && colours != o.colours) {
    for (int c : o.colours) {
      if (colours.count(c) == 0) Fail("%s: colour {%d} is never used", file.path.c_str(), c);
    }
  }

  // Each record takes one length byte plus `bytes` data bytes. For example, with --bytes 4 the
  // record "ab" becomes 2, 'a', 'b', 0, 0.
  const size_t recordBytes = static_cast<size_t>(o.bytes) + 1;
  std::vector<uint8_t> table;
  for (const Record& r : records) {
    table.push_back(static_cast<uint8_t>(r.bytes.size()));
    table.insert(table.end(), r.bytes.begin(), r.bytes.end());
    // This padding size cannot go negative, because records longer than o.bytes have already
    // stopped the build.
    table.resize(table.size() + recordBytes - 1 - r.bytes.size(), 0);
  }
  std::string declaration = "const uint8_t " + o.name;
  // With --single the table is one flat row and is written without per-record braces (record size
  // 0).
  if (!o.single) declaration += "[" + std::to_string(o.records) + "]";
  declaration += "[" + std::to_string(recordBytes) + "]";
  WriteByteTable(o.output, "draw/content.h", declaration, table, BaseName(file.path),
                 o.single ? 0 : recordBytes);
  return 0;
}
