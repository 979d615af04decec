# The promo's song: assembled from its tracker source at build time into the
# library promo_song. The module stays in the build tree as songs/promo.hsc
# for any HSC player.
include(${CMAKE_SOURCE_DIR}/tools/hsc_asm.cmake)
set(promo_song_table ${CMAKE_CURRENT_BINARY_DIR}/promo_song.cpp)
assemble_song(${CMAKE_CURRENT_LIST_DIR}/song.hsct promo PromoSong ${promo_song_table})
add_library(promo_song STATIC ${promo_song_table})
target_include_directories(promo_song PUBLIC ${CMAKE_SOURCE_DIR}/promo)
