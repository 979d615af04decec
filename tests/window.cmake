# The windowed host: its picture arithmetic and text page, the glyph tool,
# and each program in a real window under Xvfb.
add_executable(window_tests
  ${CMAKE_CURRENT_LIST_DIR}/window_text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_picture_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_font_tool_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_input_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_clock_test.cpp)
target_link_libraries(window_tests PRIVATE machine test_support PkgConfig::SDL2)
target_compile_definitions(window_tests PRIVATE
  CP437_FONT_TOOL="$<TARGET_FILE:cp437_font>" UNIFONT_HEX="${UNIFONT_HEX}")
add_dependencies(window_tests cp437_font)
gtest_discover_tests(window_tests)

if(TARGET reader AND TARGET promo AND TARGET xvfb_support)
  add_executable(window_xvfb_tests ${CMAKE_CURRENT_LIST_DIR}/window_xvfb_test.cpp)
  target_link_libraries(window_xvfb_tests PRIVATE xvfb_support)
  target_compile_definitions(window_xvfb_tests PRIVATE
    READER_BINARY="$<TARGET_FILE:reader>" PROMO_BINARY="$<TARGET_FILE:promo>")
  add_dependencies(window_xvfb_tests reader promo)
  gtest_discover_tests(window_xvfb_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 300 LABELS window)
endif()
