#include "form/application_file.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "audio/music.h"
#include "form/form_state.h"
#include "machine/exit_status.h"
#include "machine/final_report.h"
#include "machine/own_file.h"
#include "machine/posix_io.h"
#include "machine/program.h"
#include "machine/services.h"

namespace {

constexpr int kNameCharacters = 8;
constexpr char kExtension[] = ".APL";
constexpr char kContinuation[] = "                         ";  // 25 spaces
constexpr char kTickedPrefix[] = "[X] ";

int FileHandle = -1;
ShortString FileName;
bool CloseHookRegistered = false;

// Characters that would let a handle name something outside the current
// directory: separators, drive and stream colons, and what Windows refuses.
bool LeadsElsewhere(uint8_t c) {
  return c < 32 || c == 127 || std::strchr("/\\:<>\"|?*", c) != nullptr;
}

void NameAsText(char* out) {
  std::memcpy(out, FileName.bytes + 1, FileName.Length());
  out[FileName.Length()] = '\0';
}

// Whatever ends the program (window closed, Ctrl+C, a fatal error) leaves
// the file closed with every line written so far.
void CloseAtProgramEnd() {
  if (FileHandle >= 0) close(FileHandle);
  FileHandle = -1;
}

// The error report: on stderr, and in a window also on the text page,
// which stays shown until a key like any final page.
[[gnu::format(printf, 1, 2)]] void ReportFileError(const char* format, ...) {
  char line[160];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  ReportFinalError(line);
}

[[noreturn]] void FailFile(FileStep step, int error, bool shortWrite) {
  const int code = shortWrite ? kDosDiskWriteError : DosErrorCode(error, step);
  CloseAtProgramEnd();
  SetDisplayMode(kTextMode);
  StopMusic();
  char name[16];
  NameAsText(name);
  const char* action = step == FileStep::kCreate ? "create" : step == FileStep::kWrite ? "write" : "close";
  const char* reason = shortWrite ? "disk full, short write" : std::strerror(error);
  ReportFileError("%s: cannot %s %s: %s (error %d)", CommandName(), action, name, reason, code);
  EndProgram(code);
}

void WriteBytes(const uint8_t* data, size_t count) {
  for (;;) {
    // A line of the file is short; Windows' write() counts in unsigned int.
    const ssize_t written = write(FileHandle, data, static_cast<unsigned>(count));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) FailFile(FileStep::kWrite, errno, false);
    if (static_cast<size_t>(written) < count) FailFile(FileStep::kWrite, 0, true);
    return;
  }
}

// What stands under the name when it is not a regular file; nullptr when
// it is one, or nothing is there.
const char* NotAFile(mode_t mode) {
  if (S_ISREG(mode)) return nullptr;
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// A name in the current directory that holds something other than a file
// is left as it is: access denied, nothing written anywhere.
[[noreturn]] void RefuseName(const char* what) {
  SetDisplayMode(kTextMode);
  StopMusic();
  char name[16];
  NameAsText(name);
  ReportFileError("%s: cannot create %s: the name is %s (error 5)", CommandName(), name, what);
  EndProgram(kDosAccessDenied);
}

struct PlaceResult {
  int handle = -1;                  // the new file, open for writing
  int error = 0;                    // errno when handle < 0
  const char* notAFile = nullptr;   // set when the name holds something else
};

// Only where nothing stands yet, never through a link, in binary (CR LF
// exactly as written); -1 with errno set.
int OpenNew(const char* path) {
  std::string problem;
  return OpenOwnFile(path, OwnFile::kNew, problem);
}

// Repair: "create or replace" never writes through what stands under the
// name. Creates or replaces `name` in the current directory so that it can
// only ever be a new regular file of our own: a fresh file under a temporary
// name (O_EXCL never follows a link, never opens a pipe or a device) is
// renamed over the name, which replaces a regular file (or a hard link of
// one) as a whole instead of writing into its shared contents. An existing
// file that may not be written stays, as DOS refuses to replace a
// read-only file.
PlaceResult PlaceNewFile(const char* name) {
  PlaceResult result;
  struct stat there{};
  if (lstat(name, &there) == 0) {
    result.notAFile = NotAFile(there.st_mode);
    if (result.notAFile != nullptr) return result;
    if (access(name, W_OK) != 0) {
      result.error = errno;
      return result;
    }
  } else if (errno != ENOENT) {
    result.error = errno;
    return result;
  }
  char temporary[40];
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::snprintf(temporary, sizeof temporary, ".%s.%ld-%d.new", name, static_cast<long>(getpid()), attempt);
    result.handle = OpenNew(temporary);
    if (result.handle >= 0 || errno != EEXIST) break;
  }
  if (result.handle < 0) {
    result.error = errno;
    return result;
  }
  if (ReplaceName(temporary, name) != 0) {
    result.error = errno;
    close(result.handle);
    result.handle = -1;
    unlink(temporary);
    // Something other than a file came under the name meanwhile.
    if (lstat(name, &there) == 0) result.notAFile = NotAFile(there.st_mode);
  }
  return result;
}

}  // namespace

void MakeApplicationFileName(const ShortString& handle, ShortString& name) {
  name.Clear();
  const int count = handle.Length() < kNameCharacters ? handle.Length() : kNameCharacters;
  for (int i = 1; i <= count; ++i) {
    uint8_t c = handle.bytes[i];
    if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 32);
    if (c == ' ' || LeadsElsewhere(c)) c = '_';
    name.Append(c);
  }
  name.Append(kExtension);
}

// DOS codes, by what the host reported:
//   3   path not found      ENOENT ENOTDIR ENAMETOOLONG ELOOP EINVAL EILSEQ
//                           (a directory that is missing, or a name the
//                           file system cannot store)
//   4   too many open files EMFILE ENFILE
//   5   access denied       EACCES EPERM EISDIR ETXTBSY EEXIST, and any other
//                           failure to create or close
//   6   invalid handle      EBADF
//   101 disk write error    ENOSPC EFBIG EDQUOT, a short write, and any other
//                           failure to write
//   150 write-protected     EROFS
//   160 device write fault  EIO
int DosErrorCode(int error, FileStep step) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
    case EILSEQ:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
    case EEXIST:
      return kDosAccessDenied;
    case EBADF:
      return kDosInvalidHandle;
    case ENOSPC:
    case EFBIG:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return kDosDiskWriteError;
    case EROFS:
      return kDosWriteProtected;
    case EIO:
      return kDosDeviceWriteFault;
    default:
      return step == FileStep::kWrite ? kDosDiskWriteError : kDosAccessDenied;
  }
}

void CreateApplicationFile(const ShortString& handle) {
  if (!CloseHookRegistered) {
    AtProgramEnd(CloseAtProgramEnd);
    CloseHookRegistered = true;
  }
  MakeApplicationFileName(handle, FileName);
  char name[16];
  NameAsText(name);
  const PlaceResult placed = PlaceNewFile(name);
  if (placed.handle < 0) {
    if (placed.notAFile != nullptr) RefuseName(placed.notAFile);
    FailFile(FileStep::kCreate, placed.error, false);
  }
  FileHandle = placed.handle;
}

const ShortString& ApplicationFileName() { return FileName; }

void WriteFileLine(const ShortString& text) {
  // One write per line: each completed line is in the file at once.
  uint8_t line[258];
  std::memcpy(line, text.bytes + 1, text.Length());
  line[text.Length()] = 13;
  line[text.Length() + 1] = 10;
  WriteBytes(line, static_cast<size_t>(text.Length()) + 2);
}

void WriteFileLine(const char* text) {
  ShortString line;
  line.Append(text);
  WriteFileLine(line);
}

void WriteTickedItems(uint8_t n, const char* label) {
  WriteFileLine(kFileBlankLine);
  // With nothing ticked the role line holds its label alone, the way an
  // empty answer shows in the file.
  ShortString line;
  line.Append(label);
  bool first = true;
  for (int i = 1; i <= n; ++i) {
    if (TickList[i].mark != kTicked) continue;
    if (!first) {
      WriteFileLine(line);
      line.Clear();
      line.Append(kContinuation);
    }
    line.Append(kTickedPrefix);
    line.Append(TickList[i].name);
    first = false;
  }
  WriteFileLine(line);
}

void CloseApplicationFile() {
  if (FileHandle < 0) return;
  const int handle = FileHandle;
  FileHandle = -1;
  if (close(handle) != 0 && errno != EINTR) FailFile(FileStep::kClose, errno, false);
}
