// Which container a video file gets: from its name's extension (either case),
// and what each one is for.
#pragma once

#include <strings.h>

#include <string>

enum class VideoContainer { kUnknown, kMp4, kMkv, kWebm };

inline VideoContainer VideoContainerOf(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return VideoContainer::kUnknown;
  const char* extension = path.c_str() + dot;
  if (strcasecmp(extension, ".mp4") == 0) return VideoContainer::kMp4;
  if (strcasecmp(extension, ".mkv") == 0) return VideoContainer::kMkv;
  if (strcasecmp(extension, ".webm") == 0) return VideoContainer::kWebm;
  return VideoContainer::kUnknown;
}

inline constexpr const char* kVideoExtensions = ".mkv, .webm or .mp4";

// The exact copies (.mkv, .webm) keep the program's own 320x200 frames; the
// upload copy (.mp4) gets 5x6 blocks per pixel, 4:3 with square pixels, so
// that a site's 4:2:0 colour and its own scaling keep them crisp.
inline void VideoDefaultSize(VideoContainer container, int& width, int& height) {
  width = container == VideoContainer::kMp4 ? 1600 : 320;
  height = container == VideoContainer::kMp4 ? 1200 : 200;
}

// Below this width H.264's 4:2:0 colour (half the picture's resolution on
// each axis) blurs the VGA pixels' colours into each other.
inline constexpr int kMp4MinWidth = 1280;
