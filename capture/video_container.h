// Which container a video file gets: from its name's extension (either case).
#pragma once

#include <strings.h>

#include <string>

enum class VideoContainer { kUnknown, kMp4, kMkv };

inline VideoContainer VideoContainerOf(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return VideoContainer::kUnknown;
  const char* extension = path.c_str() + dot;
  if (strcasecmp(extension, ".mp4") == 0) return VideoContainer::kMp4;
  if (strcasecmp(extension, ".mkv") == 0) return VideoContainer::kMkv;
  return VideoContainer::kUnknown;
}
