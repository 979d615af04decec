// The POSIX file calls the programs use, on every system they build for.
// Linux and the browser's Emscripten have them all; Windows' C library
// (MinGW-w64) lacks a few, which are supplied here, so that the rest of the
// code stays one code:
//   O_CLOEXEC   no program is ever started from these, nothing to inherit
//   O_NONBLOCK  a folder's names hold no named pipes that would wait
//   O_NOFOLLOW  OpenOwnFile refuses reparse points itself (own_file.h)
//   lstat       a symbolic link or junction (a reparse point) as S_IFLNK
//   realpath    the full name (Windows' _fullpath; links are refused anyway)
//   ReplaceName rename() that replaces an existing file, as POSIX's does
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#ifdef _WIN32
#include <io.h>

#include <cstdlib>
#include <string>

#define O_CLOEXEC 0
#define O_NONBLOCK 0
#define O_NOFOLLOW 0
#define F_GETFL 3
#define F_SETFL 4
#define S_IFLNK 0xA000
#define S_IFSOCK 0xC000
#define S_ISLNK(mode) (((mode) & S_IFMT) == S_IFLNK)
#define S_ISSOCK(mode) (((mode) & S_IFMT) == S_IFSOCK)

// Flags stay as opened: there is no O_NONBLOCK to take away.
inline int fcntl(int, int, ...) { return 0; }
int lstat(const char* path, struct stat* status);
inline char* realpath(const char* path, char* resolved) { return _fullpath(resolved, path, _MAX_PATH); }
// A UTF-8 name for the wide-character calls, and errno for a system error.
std::wstring WideName(const char* utf8);
int ErrnoOfSystemError(unsigned long error);
int ReplaceName(const char* from, const char* to);
#else
inline int ReplaceName(const char* from, const char* to) { return std::rename(from, to); }
#endif
