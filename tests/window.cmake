# The windowed host: its picture arithmetic and text page, the glyph tool,
# and each program in a real window under Xvfb.
add_executable(window_tests
  ${CMAKE_CURRENT_LIST_DIR}/window_text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_picture_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_font_tool_test.cpp)
target_link_libraries(window_tests PRIVATE machine test_support)
target_compile_definitions(window_tests PRIVATE
  CP437_FONT_TOOL="$<TARGET_FILE:cp437_font>" UNIFONT_HEX="${UNIFONT_HEX}")
add_dependencies(window_tests cp437_font)
gtest_discover_tests(window_tests)

if(TARGET reader AND TARGET promo)
  add_executable(window_xvfb_tests ${CMAKE_CURRENT_LIST_DIR}/window_xvfb_test.cpp)
  target_link_libraries(window_xvfb_tests PRIVATE test_support)
  target_compile_definitions(window_xvfb_tests PRIVATE
    READER_PATH="$<TARGET_FILE:reader>" PROMO_PATH="$<TARGET_FILE:promo>")
  # Xlib sends the window manager's close request in one test.
  pkg_check_modules(X11 IMPORTED_TARGET x11)
  if(X11_FOUND)
    target_link_libraries(window_xvfb_tests PRIVATE PkgConfig::X11)
    target_compile_definitions(window_xvfb_tests PRIVATE WITH_X11)
  endif()
  add_dependencies(window_xvfb_tests reader promo)
  gtest_discover_tests(window_xvfb_tests PROPERTIES TIMEOUT 120 LABELS window)
endif()
