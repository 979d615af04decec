# The reader's built-in content: the font, the lettering, the info text, the
# status line and the end screen are kept here as text art and marked-up
# text, and turned into byte tables at build time. Each tool checks sizes
# and rules and stops the build with file:line when a source breaks one.

add_executable(glyph_font_tool ${PROJECT_SOURCE_DIR}/tools/glyph_font.cpp)
add_executable(lettering_tool ${PROJECT_SOURCE_DIR}/tools/lettering.cpp)
add_executable(colour_text_tool ${PROJECT_SOURCE_DIR}/tools/colour_text.cpp)

set(READER_CONTENT ${CMAKE_CURRENT_LIST_DIR})
set(READER_GENERATED ${CMAKE_CURRENT_BINARY_DIR}/content)
file(MAKE_DIRECTORY ${READER_GENERATED})

compile_content(glyph_font_tool ${READER_CONTENT}/font.txt ${READER_GENERATED}/font_data.cpp
                "Compiling the reader's 4x8 font")
compile_content(lettering_tool ${READER_CONTENT}/lettering.txt
                ${READER_GENERATED}/lettering_picture.cpp
                "Compiling the reader's lettering")
# Info lines 6 to 213: 79 characters (316 pixels) at most, the widest exactly
# that, lines 9 and 213 empty, seven lines that take the colour left by the
# line before them.
compile_content(colour_text_tool ${READER_CONTENT}/info.txt ${READER_GENERATED}/info_lines.cpp
                "Compiling the reader's info text"
                --name InfoLines --records 208 --bytes 102 --widest 316 --empty 2 --plain-starts 7
                --colours 1,3,7,8,9,11,14,15 --font-chars)
compile_content(colour_text_tool ${READER_CONTENT}/status_line.txt ${READER_GENERATED}/status_line.cpp
                "Compiling the reader's status line"
                --name StatusLine --records 1 --bytes 51 --single --font-chars)
compile_content(colour_text_tool ${READER_CONTENT}/end_screen.txt ${READER_GENERATED}/end_lines.cpp
                "Compiling the reader's end screen"
                --name EndLines --records 10 --bytes 105 --max-chars 79 --space-first
                --colours 3,7,8,9,11,15)

add_library(reader_content STATIC
  ${READER_GENERATED}/font_data.cpp
  ${READER_GENERATED}/lettering_picture.cpp
  ${READER_GENERATED}/info_lines.cpp
  ${READER_GENERATED}/status_line.cpp
  ${READER_GENERATED}/end_lines.cpp)
target_include_directories(reader_content PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(reader_core PUBLIC reader_content)
