# The music's tests: the song assembler, the songs as built, the player on
# both outputs, and the reader's music end to end.
add_executable(music_tests
  ${CMAKE_CURRENT_LIST_DIR}/music_asm_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/music_songs_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/music_player_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/music_chip_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/music_wav.cpp
)
target_link_libraries(music_tests PRIVATE hsc_asm_lib reader_core promo_song machine test_support
  PkgConfig::ADPLUG)
target_compile_definitions(music_tests PRIVATE SONGS_DIR="${CMAKE_BINARY_DIR}/songs")
# Debian's adplay, when installed, proves the modules play the same there.
find_program(ADPLAY adplay)
if(ADPLAY)
  target_compile_definitions(music_tests PRIVATE ADPLAY_EXECUTABLE="${ADPLAY}")
endif()
gtest_discover_tests(music_tests)

add_executable(music_e2e_tests
  ${CMAKE_CURRENT_LIST_DIR}/music_reader_e2e_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/music_wav.cpp
)
target_link_libraries(music_e2e_tests PRIVATE reader_core machine test_support)
target_compile_definitions(music_e2e_tests PRIVATE READER_EXECUTABLE="$<TARGET_FILE:reader>"
  PROMO_EXECUTABLE="$<TARGET_FILE:promo>")
add_dependencies(music_e2e_tests reader promo)
gtest_discover_tests(music_e2e_tests)
