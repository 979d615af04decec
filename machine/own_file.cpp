#include "machine/own_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

const char* WhatStandsThere(mode_t mode) {
  if (S_ISFIFO(mode)) return "the name is a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "the name is a device";
  if (S_ISSOCK(mode)) return "the name is a socket";
  if (S_ISDIR(mode)) return "the name is a directory";
  return "the name is not a regular file";
}

}  // namespace

int OpenOwnFile(const char* path, OwnFile how, std::string& problem) {
  // O_NONBLOCK: a named pipe without a reader fails at once (ENXIO)
  // instead of waiting for one; O_NOFOLLOW: a link is never followed.
  int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  if (how == OwnFile::kNew) flags |= O_EXCL;
  int fd;
  do {
    fd = open(path, flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error = errno;
    if (error == ELOOP) problem = "the name is a symbolic link";
    else if (error == ENXIO) problem = "the name is a named pipe";
    else problem = std::strerror(error);
    errno = error;
    return -1;
  }
  struct stat status{};
  const char* notAFile = nullptr;
  if (fstat(fd, &status) != 0) notAFile = std::strerror(errno);
  else if (!S_ISREG(status.st_mode)) notAFile = WhatStandsThere(status.st_mode);
  // The contents go only once the name is known to hold a regular file.
  else if (how == OwnFile::kReplace && status.st_size > 0 && ftruncate(fd, 0) != 0) notAFile = std::strerror(errno);
  if (notAFile != nullptr) {
    problem = notAFile;
    close(fd);
    errno = EPERM;
    return -1;
  }
  // Writes wait as usual.
  const int fileFlags = fcntl(fd, F_GETFL);
  if (fileFlags >= 0) fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK);
  return fd;
}
