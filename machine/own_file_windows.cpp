// Windows' equivalents of the safe open (own_file.cpp): CREATE_NEW takes a
// name only where nothing stands (O_EXCL); FILE_FLAG_OPEN_REPARSE_POINT
// opens a symbolic link or junction itself, which is then refused, never
// followed (O_NOFOLLOW); a device (CON, NUL, COM1) or a pipe is no disk
// file and is refused too.
#include "machine/own_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "machine/posix_io.h"

namespace {

// Why the open handle is not our regular file, or nullptr when it is.
const char* WhatStandsThere(HANDLE handle) {
  if (GetFileType(handle) == FILE_TYPE_PIPE) return "the name is a named pipe";
  if (GetFileType(handle) != FILE_TYPE_DISK) return "the name is a device";
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return "the name is not a regular file";
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return "the name is a symbolic link";
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return "the name is a directory";
  return nullptr;
}

}  // namespace

int OpenOwnFile(const char* path, OwnFile how, std::string& problem) {
  const DWORD disposition = how == OwnFile::kNew ? CREATE_NEW : OPEN_ALWAYS;
  // FILE_SHARE_DELETE: the application file is renamed into place while open.
  HANDLE handle = CreateFileW(WideName(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A directory cannot be opened for writing at all.
    const DWORD attributes = GetFileAttributesW(WideName(path).c_str());
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY))
      problem = "the name is a directory";
    else
      problem = std::strerror(ErrnoOfSystemError(error));
    errno = ErrnoOfSystemError(error);
    return -1;
  }
  const char* notAFile = WhatStandsThere(handle);
  // The contents go only once the name is known to hold a regular file.
  if (notAFile == nullptr && how == OwnFile::kReplace && !SetEndOfFile(handle))
    notAFile = std::strerror(ErrnoOfSystemError(GetLastError()));
  if (notAFile != nullptr) {
    problem = notAFile;
    CloseHandle(handle);
    errno = EPERM;
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    problem = std::strerror(errno);
    CloseHandle(handle);
  }
  return fd;
}
