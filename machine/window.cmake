# The windowed host (SDL2) and the text page renderer with its
# code page 437 glyphs, derived from GNU Unifont at build time.
add_executable(cp437_font ${PROJECT_SOURCE_DIR}/tools/cp437_font.cpp)

set(CP437_FONT_DATA ${CMAKE_CURRENT_BINARY_DIR}/cp437_font_data.h)
compile_content(cp437_font ${UNIFONT_HEX} ${CP437_FONT_DATA}
                "Deriving the code page 437 glyphs from ${UNIFONT_HEX}")
add_custom_target(cp437_font_data DEPENDS ${CP437_FONT_DATA})

# The window's icon, from the group's lettering.
add_executable(window_icon ${PROJECT_SOURCE_DIR}/tools/window_icon.cpp)
set(WINDOW_ICON_DATA ${CMAKE_CURRENT_BINARY_DIR}/window_icon_data.h)
compile_content(window_icon ${PROJECT_SOURCE_DIR}/reader/content/lettering.txt ${WINDOW_ICON_DATA}
                "Making the window's icon from the lettering")
add_custom_target(window_icon_data DEPENDS ${WINDOW_ICON_DATA})

target_sources(machine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/host_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_display.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_hold.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_views.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_render.cpp
  ${CP437_FONT_DATA} ${WINDOW_ICON_DATA})
add_dependencies(machine cp437_font_data window_icon_data)
target_link_libraries(machine PRIVATE PkgConfig::SDL2)
