// libFuzzer target: the application file's name from any handle (every
// byte value, any length) and the DOS code of any error. The name is an
// 8.3 name in the current directory and nothing else; the code is one the
// README lists.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "form/application_file.h"
#include "form/short_string.h"
#include "machine/exit_status.h"
#include "tests/fuzz_checks.h"

namespace {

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckName(data, size);
  CheckCode(data, size);
  return 0;
}
