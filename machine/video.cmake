# The headless host's video capture, on FFmpeg's libraries (libx264 and
# FFV1 through libavcodec).
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET
  libavformat libavcodec libavutil libswscale libswresample)
target_sources(machine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/video_capture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_picture.cpp)
target_link_libraries(machine PRIVATE PkgConfig::FFMPEG)
