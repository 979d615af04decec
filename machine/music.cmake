# The music: AdPlug's HSC player on Nuked OPL3, heard through SDL audio in
# the windowed host or captured to WAV in the headless one.
target_sources(machine PRIVATE
  music.cpp
  music_player.cpp
  audio_capture.cpp
)
target_link_libraries(machine PRIVATE PkgConfig::ADPLUG)
if(NOT EMSCRIPTEN)  # the browser plays through Web Audio (web.cmake)
  target_sources(machine PRIVATE audio_device.cpp)
  target_link_libraries(machine PRIVATE PkgConfig::SDL2)
endif()
