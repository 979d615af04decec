// libFuzzer target: the application form. The input, read as raw bytes,
// is a handle whose 8.3 file name is checked for every byte value and the
// DOS code of an error; read as a key stream, it drives the whole form in a
// scratch directory: each keystroke the form waits for takes the next byte
// as its character (any value: controls, extended keys, codes above 126),
// each read of the keyboard port takes the next byte as the port's code.
// When the stream runs out the run ends there, as a closed window ends it.
// The answers must stay within 40 printable characters at every frame, and
// the directory must then hold nothing but one well-formed application
// file named after the handle and holding the answers as typed.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "draw/buffers.h"
#include "draw/text.h"
#include "form/application_file.h"
#include "form/form_state.h"
#include "form/questionnaire.h"
#include "form/short_string.h"
#include "machine/exit_status.h"
#include "machine/host.h"
#include "machine/machine_state.h"
#include "machine/program.h"
#include "tests/fuzz_checks.h"
#include "tests/soak_apl_file.h"

namespace {

// ---- The file name and the DOS codes, from the raw bytes ----

bool UpperCaseNameByte(uint8_t c) {
  if (c < 32 || c == 127 || c == ' ' || (c >= 'a' && c <= 'z')) return false;
  return std::strchr("/\\:<>\"|?*", c) == nullptr;
}

void CheckName(const uint8_t* data, size_t size) {
  ShortString handle;
  for (size_t i = 0; i < size && i < 255; ++i) handle.Append(data[i]);
  ShortString name;
  MakeApplicationFileName(handle, name);
  const int stem = handle.Length() < 8 ? handle.Length() : 8;
  Require(name.Length() == stem + 4);
  for (int i = 1; i <= stem; ++i) {
    const uint8_t c = name.bytes[i];
    Require(UpperCaseNameByte(c));
    // Each byte is the handle's, capitalised, or '_' in place of one that
    // would lead elsewhere.
    const uint8_t from = handle.bytes[i];
    const uint8_t upper = from >= 'a' && from <= 'z' ? static_cast<uint8_t>(from - 32) : from;
    Require(c == upper || c == '_');
  }
  Require(std::memcmp(name.bytes + 1 + stem, ".APL", 4) == 0);
}

void CheckCode(const uint8_t* data, size_t size) {
  if (size < 2) return;
  const int error = data[0] | (data[1] & 0x7f) << 8;
  for (FileStep step : {FileStep::kCreate, FileStep::kWrite, FileStep::kClose}) {
    const int code = DosErrorCode(error, step);
    Require(code == kDosPathNotFound || code == kDosTooManyOpenFiles || code == kDosAccessDenied ||
            code == kDosInvalidHandle || code == kDosDiskWriteError || code == kDosWriteProtected ||
            code == kDosDeviceWriteFault);
  }
}

// ---- The form, from the bytes as keys ----

std::string Text(const ShortString& s) { return std::string(reinterpret_cast<const char*>(s.bytes + 1), s.Length()); }

// What was typed into the fields: at most 40 characters, each printable.
void CheckAnswers() {
  for (int row = 1; row <= kFieldCount; ++row) {
    const ShortString& answer = FieldAnswers[row];
    Require(answer.Length() <= kAnswerLimit);
    for (int i = 1; i <= answer.Length(); ++i) Require(answer.bytes[i] >= 32 && answer.bytes[i] <= 126);
  }
}

struct StreamEnded {};

class KeyStreamHost final : public Host {
 public:
  KeyStreamHost(const uint8_t* data, size_t size) : data_(data), size_(size) {
    ResetMachine();
    ActiveHost = this;
  }
  ~KeyStreamHost() override { ActiveHost = nullptr; }

  void OnPresent() override { CheckAnswers(); }
  void OnDisplayChange() override {}
  void OnPoll() override { Machine.port = Next(); }
  void WaitForKeystroke() override {
    Machine.typeAhead[0] = {Next()};
    Machine.typeAheadCount = 1;
  }
  void Wait(uint16_t /*ms*/) override {}
  int Finish(int status) override { return status; }

 private:
  uint8_t Next() {
    if (at_ == size_) throw StreamEnded{};
    return data_[at_++];
  }

  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

uint8_t Frame[kFrameBytes];
uint8_t Logo[kLogoBytes];

std::string Scratch;

void RemoveScratch() { rmdir(Scratch.c_str()); }

// A directory of the fuzzer's own for the files the form writes, empty
// again after every input and gone when the fuzzer ends.
const char* ScratchDirectory() {
  if (Scratch.empty()) {
    const char* base = std::getenv("TMPDIR");
    Scratch = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/fuzz_form.XXXXXX";
    Require(mkdtemp(Scratch.data()) != nullptr);
    Require(std::atexit(RemoveScratch) == 0);
  }
  return Scratch.c_str();
}

std::vector<std::string> Entries(const char* directory) {
  std::vector<std::string> names;
  DIR* dir = opendir(directory);
  Require(dir != nullptr);
  while (const dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.emplace_back(entry->d_name);
  }
  closedir(dir);
  return names;
}

// The form runs in the scratch directory; the fuzzer's own paths may be
// relative to where it was started, so it goes back there afterwards.
void RunFormIn(const char* directory, const uint8_t* data, size_t size) {
  const int home = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  Require(home >= 0 && chdir(directory) == 0);
  {
    KeyStreamHost host(data, size);
    try {
      RunApplicationForm();
    } catch (const StreamEnded&) {
      // The run ends in the middle of the form: the file keeps its lines.
      CloseApplicationFile();
    } catch (const ProgramEnd&) {
      // Only a file error ends the form, and a scratch directory has none.
      Require(false);
    }
  }
  Require(fchdir(home) == 0);
  close(home);
}

void CheckForm(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    FrameBuffer = Frame;
    LogoBuffer = Logo;
    BuildRowTable();
    BuildGlyphFont();
    return true;
  }();
  (void)ready;
  const char* directory = ScratchDirectory();
  RunFormIn(directory, data, size);
  CheckAnswers();

  const std::vector<std::string> names = Entries(directory);
  Require(names.size() <= 1);
  if (names.empty()) return;
  // Named after the handle as it was typed, nothing left beside it.
  ShortString expected;
  MakeApplicationFileName(FieldAnswers[1], expected);
  Require(names[0] == Text(expected));
  const std::string path = std::string(directory) + "/" + names[0];
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  Require(unlink(path.c_str()) == 0);
  const AplCheck check = CheckApplicationFile(bytes);
  Require(check.problem.empty());
  // The fields' lines hold the answers exactly, after the header, a blank
  // line and each field's label.
  constexpr size_t kLabelLength = 17;
  size_t at = 0;
  for (int line = 0; line < 2 + kFieldCount; ++line) {
    const size_t end = bytes.find("\r\n", at);
    Require(end != std::string::npos);
    if (line >= 2) {
      const std::string text = bytes.substr(at, end - at);
      const std::string answer = Text(FieldAnswers[line - 1]);
      Require(text.size() == kLabelLength + answer.size() && text.compare(kLabelLength, answer.size(), answer) == 0);
    }
    at = end + 2;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckName(data, size);
  CheckCode(data, size);
  CheckForm(data, size);
  return 0;
}
