// Windows' versions of what posix_io.h supplies. Names are UTF-8 (the
// programs' manifest sets the code page) and go to the wide-character
// calls, so that any name works.
#include "machine/posix_io.h"

#include <windows.h>

#include <cerrno>
#include <string>

// The first call counts the terminating NUL too: "abc" gives 4, and the resize cuts it to 3; a
// failed conversion gives an empty string.
std::wstring WideName(const char* text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
  wide.resize(static_cast<size_t>(length - 1));
  return wide;
}

// Only the listed system errors keep their meaning; every other one becomes EACCES.
int ErrnoOfSystemError(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL: return ENOSPC;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    default: return EACCES;
  }
}

int lstat(const char* path, struct stat* status) {
  const DWORD attributes = GetFileAttributesW(WideName(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    errno = ErrnoOfSystemError(GetLastError());
    return -1;
  }
  // A reparse point is not followed: only st_mode is set, to S_IFLNK, and every other field is
  // zero.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    *status = {};
    status->st_mode = S_IFLNK;
    return 0;
  }
  return stat(path, status);
}

int ReplaceName(const char* from, const char* to) {
  // MOVEFILE_REPLACE_EXISTING lets an existing target be overwritten, as rename() does on POSIX.
  if (MoveFileExW(WideName(from).c_str(), WideName(to).c_str(), MOVEFILE_REPLACE_EXISTING)) return 0;
  errno = ErrnoOfSystemError(GetLastError());
  return -1;
}
