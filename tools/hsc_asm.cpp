// hsc_asm SOURCE.hsct MODULE.hsc TABLE.cpp HEADER SYMBOL
// Assembles a song source into an HSC module file (for any HSC player) and
// a C++ table of the same bytes (for the program that embeds it). Fails the
// build with "file:line: error" when the song is malformed or its size,
// pattern count or order count differ from what it declares.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/content_source.h"
#include "tools/hsc_asm_lib.h"

int main(int argc, char** argv) {
  if (argc != 6) Fail("usage: hsc_asm SOURCE MODULE.hsc TABLE.cpp HEADER SYMBOL");
  SourceFile source = ReadSource(argv[1]);
  std::vector<uint8_t> module;
  HscError error;
  if (!AssembleHsc(source, module, error)) {
    if (error.line > 0) FailAt(source, error.line, "%s", error.message.c_str());
    Fail("%s: %s", source.path.c_str(), error.message.c_str());
  }
  std::FILE* f = std::fopen(argv[2], "wb");
  if (f == nullptr || std::fwrite(module.data(), 1, module.size(), f) != module.size() ||
      std::fclose(f) != 0)
    Fail("cannot write %s", argv[2]);
  std::string declaration =
      "const uint8_t " + std::string(argv[5]) + "[" + std::to_string(module.size()) + "]";
  WriteByteTable(argv[3], argv[4], declaration, module, BaseName(argv[1]));
  return 0;
}
