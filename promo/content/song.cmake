# The promo's song: assembled from its tracker source at build time into the
# library promo_song. The module stays in the build tree as songs/promo.hsc
# for any HSC player.
include(${CMAKE_SOURCE_DIR}/tools/hsc_asm.cmake)
set(promo_song_module ${CMAKE_BINARY_DIR}/songs/promo.hsc)
set(promo_song_table ${CMAKE_CURRENT_BINARY_DIR}/promo_song.cpp)
add_custom_command(
  OUTPUT ${promo_song_module} ${promo_song_table}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/songs
  COMMAND hsc_asm ${CMAKE_CURRENT_LIST_DIR}/song.hsct ${promo_song_module} ${promo_song_table}
          song.h PromoSong
  DEPENDS hsc_asm ${CMAKE_CURRENT_LIST_DIR}/song.hsct
  COMMENT "Assembling the promo's song"
  VERBATIM)
add_library(promo_song STATIC ${promo_song_table})
target_include_directories(promo_song PUBLIC ${CMAKE_SOURCE_DIR}/promo)
