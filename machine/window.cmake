# The windowed host (SDL2) and the text page renderer with its
# code page 437 glyphs, derived from GNU Unifont at build time.
add_executable(cp437_font ${PROJECT_SOURCE_DIR}/tools/cp437_font.cpp)

set(CP437_FONT_DATA ${CMAKE_CURRENT_BINARY_DIR}/cp437_font_data.h)
compile_content(cp437_font ${UNIFONT_HEX} ${CP437_FONT_DATA}
                "Deriving the code page 437 glyphs from ${UNIFONT_HEX}")
add_custom_target(cp437_font_data DEPENDS ${CP437_FONT_DATA})

target_sources(machine PRIVATE ${CMAKE_CURRENT_LIST_DIR}/text_render.cpp ${CP437_FONT_DATA})
add_dependencies(machine cp437_font_data)
if(NOT EMSCRIPTEN)  # the browser has its own host (web.cmake)
  target_sources(machine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/host_window.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_keys.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_picture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_views.cpp)
  target_link_libraries(machine PRIVATE PkgConfig::SDL2)
endif()
