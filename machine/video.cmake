# The headless host's video capture. The encoder on FFmpeg's libraries
# (libx264 and FFV1 through libavcodec) is a module of its own, loaded only
# by runs with --video-out: from where the build put it, else from the
# library path.
if(EMSCRIPTEN)
  target_sources(machine PRIVATE ${CMAKE_CURRENT_LIST_DIR}/video_none.cpp)
  return()
endif()
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET
  libavformat libavcodec libavutil libswscale libswresample)
add_library(valdoriel_video MODULE ${CMAKE_CURRENT_LIST_DIR}/video_encoder.cpp)
target_link_libraries(valdoriel_video PRIVATE PkgConfig::FFMPEG)
set_target_properties(valdoriel_video PROPERTIES CXX_VISIBILITY_PRESET hidden)

target_sources(machine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/video_capture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_picture.cpp)
target_link_libraries(machine PUBLIC ${CMAKE_DL_LIBS})
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/video_capture.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  VIDEO_ENCODER_PATH="$<TARGET_FILE:valdoriel_video>")
add_dependencies(machine valdoriel_video)
