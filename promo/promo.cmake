# The promo: its built-in tables, the program's core and the executable.

# Build-time tools that compile the human-editable content.
add_executable(promo_lines_tool ${PROJECT_SOURCE_DIR}/tools/promo_lines.cpp)
add_executable(overlay_mask_tool ${PROJECT_SOURCE_DIR}/tools/overlay_mask.cpp)

set(PROMO_CONTENT ${CMAKE_CURRENT_LIST_DIR}/content)
set(PROMO_GENERATED ${CMAKE_CURRENT_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${PROMO_GENERATED})

compile_content(promo_lines_tool ${PROMO_CONTENT}/lines.txt ${PROMO_GENERATED}/promo_lines.cpp
                "Compiling the promo's board lines")
compile_content(overlay_mask_tool ${PROMO_CONTENT}/overlay.txt ${PROMO_GENERATED}/overlay_mask.cpp
                "Compiling the promo's lettering")

# The song: promo_song and song.h come from the music's own build file.
include(${CMAKE_CURRENT_LIST_DIR}/content/song.cmake OPTIONAL)

add_library(promo_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sine_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/backdrop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_pages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/palette.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trace_fields.cpp
  ${CMAKE_CURRENT_LIST_DIR}/banner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_promo.cpp
  ${PROMO_GENERATED}/promo_lines.cpp
  ${PROMO_GENERATED}/overlay_mask.cpp
)
target_include_directories(promo_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(promo_core PUBLIC machine)
if(TARGET promo_song)
  target_link_libraries(promo_core PUBLIC promo_song)
endif()

add_executable(promo ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(promo PRIVATE promo_core)
