# The built-in content: the reader's font, texts and lettering, the 8x8
# ROM-style glyphs, and the tools that compile them refusing broken sources.
add_executable(content_tests
  ${CMAKE_CURRENT_LIST_DIR}/content_font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/content_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/content_pictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/content_tools.cpp)
target_link_libraries(content_tests PRIVATE draw_content machine_rom_font GTest::gtest_main)
target_include_directories(content_tests PRIVATE ${PROJECT_SOURCE_DIR}/machine)
target_compile_definitions(content_tests PRIVATE
  "GLYPH_FONT_TOOL=\"$<TARGET_FILE:glyph_font_tool>\""
  "LETTERING_TOOL=\"$<TARGET_FILE:lettering_tool>\""
  "COLOUR_TEXT_TOOL=\"$<TARGET_FILE:colour_text_tool>\""
  "READER_FONT_SOURCE=\"${PROJECT_SOURCE_DIR}/draw/content/font.txt\""
  "READER_LETTERING_SOURCE=\"${PROJECT_SOURCE_DIR}/draw/content/lettering.txt\""
  "READER_INFO_SOURCE=\"${PROJECT_SOURCE_DIR}/draw/content/info.txt\""
  "READER_END_SOURCE=\"${PROJECT_SOURCE_DIR}/draw/content/end_screen.txt\"")
add_dependencies(content_tests glyph_font_tool lettering_tool colour_text_tool)
gtest_discover_tests(content_tests)
