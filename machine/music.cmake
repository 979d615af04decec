# The music: AdPlug's HSC player on Nuked OPL3, heard through SDL audio in
# the windowed host or captured to WAV in the headless one.
target_sources(machine PRIVATE
  music.cpp
  music_player.cpp
  opl_fade.cpp
  dc_blocker.cpp
  audio_device.cpp
  audio_capture.cpp
)
target_link_libraries(machine PRIVATE PkgConfig::ADPLUG PkgConfig::SDL2)
