# The video capture end to end, read back with FFmpeg's ffprobe and ffmpeg.
add_executable(video_e2e_tests
  ${CMAKE_CURRENT_LIST_DIR}/video_e2e_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/music_wav.cpp)
target_link_libraries(video_e2e_tests PRIVATE machine test_support PNG::PNG)
target_compile_definitions(video_e2e_tests PRIVATE
  READER_EXECUTABLE="$<TARGET_FILE:reader>" PROMO_EXECUTABLE="$<TARGET_FILE:promo>")
add_dependencies(video_e2e_tests reader promo)
gtest_discover_tests(video_e2e_tests PROPERTIES TIMEOUT 300 LABELS video)
