# The browser edition's hosts (Emscripten builds only):
#   machine_web_host    the page's host: canvas, DOM keys, Web Audio
#   machine_no_display  Node.js has no display: only --headless runs
add_library(machine_web_host STATIC
  ${CMAKE_CURRENT_LIST_DIR}/host_web.cpp
  ${CMAKE_CURRENT_LIST_DIR}/web_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/web_audio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/web_console.cpp)
target_link_libraries(machine_web_host PUBLIC machine)

add_library(machine_no_display STATIC ${CMAKE_CURRENT_LIST_DIR}/host_no_display.cpp
            ${CMAKE_CURRENT_LIST_DIR}/audio_no_device.cpp)
target_link_libraries(machine_no_display PUBLIC machine)
