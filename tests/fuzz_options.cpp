// libFuzzer target: the command line takes any arguments (the input is split
// at NUL bytes). It either gives options within their documented ranges or
// one line that names what it could not read.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "harness/options.h"
#include "tests/fuzz_checks.h"

namespace {

bool TextFlag = false;
const ProgramFlag kReaderFlags[] = {{"--text", "print the text", &TextFlag}, {nullptr, nullptr, nullptr}};
const ProgramFlag kNoFlags[] = {{nullptr, nullptr, nullptr}};

void Check(std::vector<std::string> words, const ProgramInfo& info) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());
  Options options;
  std::string error;
  TextFlag = false;
  const bool ok = ParseOptions(argc, argv.data(), info, options, error);
  if (!ok) {
    Require(OneClearLine(error));
    return;
  }
  Require(error.empty());
  Require(options.maxFrames >= 0 && options.maxFrames <= 1000000000L);
  Require(options.fps >= 0 && options.fps <= 1000);
  Require(options.scale >= 0 && options.scale <= 16);
  Require(!options.mute || options.audioOutPath.empty());  // a silent recording is refused
  Require(options.headless || options.help || options.audioOutPath.empty());
  Require(info.acceptsPositional || options.positional.empty());
  for (char* word : options.positional) {
    bool fromArgv = false;
    for (int i = 1; i < argc; ++i) fromArgv = fromArgv || word == argv[static_cast<size_t>(i)];
    Require(fromArgv);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words = {"fuzz"};
  std::string word;
  for (size_t i = 0; i < size && words.size() < 64; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[i]);
    }
  }
  if (!word.empty()) words.push_back(word);
  // One program with a flag of its own and no plain words, one with plain words.
  Check(words, ProgramInfo{"reader", kReaderFlags, false, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr});
  Check(words, ProgramInfo{"promo", kNoFlags, true, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr});
  return 0;
}
