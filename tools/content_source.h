// Shared plumbing of the content tools: reading a source file line by line,
// stopping the build with "file:line: message", and writing a byte table as
// a C++ source file. Header-only so that each tool stays one small program.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

struct SourceLine {
  int number;        // 1-based line number in the file
  std::string text;  // without the line end
};

struct SourceFile {
  std::string path;
  std::vector<SourceLine> lines;
};

// The rest of an error line, then the end of the build.
[[noreturn]] inline void FinishFailure(const char* format, va_list args) {
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  std::exit(1);
}

// Stops the build: the message names the file and line like a compiler's.
[[noreturn]] inline void FailAt(const SourceFile& file, int line, const char* format, ...) {
  std::fprintf(stderr, "%s:%d: error: ", file.path.c_str(), line);
  va_list args;
  va_start(args, format);
  FinishFailure(format, args);
}

[[noreturn]] inline void Fail(const char* format, ...) {
  std::fputs("error: ", stderr);
  va_list args;
  va_start(args, format);
  FinishFailure(format, args);
}

// Reads the whole file; a CR before the LF is dropped so that a file saved
// with DOS line ends reads the same.
inline SourceFile ReadSource(const std::string& path) {
  SourceFile file{path, {}};
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) Fail("cannot open %s", path.c_str());
  std::string current;
  int number = 1;
  int c;
  while ((c = std::fgetc(f)) != EOF) {
    if (c == '\n') {
      if (!current.empty() && current.back() == '\r') current.pop_back();
      file.lines.push_back({number++, current});
      current.clear();
    } else {
      current.push_back(static_cast<char>(c));
    }
  }
  if (!current.empty()) file.lines.push_back({number, current});
  // A read error stops the build rather than compile a cut source.
  if (std::ferror(f)) Fail("cannot read %s", path.c_str());
  (void)std::fclose(f);  // read only: closing loses nothing
  return file;
}

// True for lines the tools skip: empty ones and '#' comments.
inline bool IsCommentOrBlank(const std::string& text) {
  size_t i = text.find_first_not_of(" \t");
  return i == std::string::npos || text[i] == '#';
}

// Writes `<declaration> = { bytes };` after an include of `header`. With a
// record size the bytes are grouped in braces per record (a 2-D table).
// Fails the build if the file cannot be written.
inline void WriteByteTable(const std::string& path, const std::string& header,
                           const std::string& declaration, const std::vector<uint8_t>& bytes,
                           const std::string& source, size_t record = 0) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) Fail("cannot write %s", path.c_str());
  std::fprintf(f, "// Generated from %s at build time. Edit the source, not this file.\n",
               source.c_str());
  std::fprintf(f, "#include \"%s\"\n\n%s = {\n", header.c_str(), declaration.c_str());
  size_t group = record == 0 ? bytes.size() : record;
  for (size_t start = 0; start < bytes.size(); start += group) {
    if (record != 0) std::fprintf(f, "  {\n");
    for (size_t i = 0; i < group && start + i < bytes.size(); ++i) {
      std::fprintf(f, "%s%u,%s", i % 16 == 0 ? "    " : "", bytes[start + i],
                   i % 16 == 15 || i + 1 == group ? "\n" : " ");
    }
    if (record != 0) std::fprintf(f, "  },\n");
  }
  std::fprintf(f, "};\n");
  if (std::fclose(f) != 0) Fail("cannot write %s", path.c_str());
}

// Writes a generated source file whole; fails the build if it cannot.
inline void WriteGeneratedText(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size() ||
      std::fclose(f) != 0)
    Fail("cannot write %s", path.c_str());
}

// The file name without its directories, for the generated file's comment.
inline std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
