# The reader's song: assembled from its tracker source at build time. The
# module stays in the build tree as songs/reader.hsc for any HSC player.
include(${CMAKE_SOURCE_DIR}/tools/hsc_asm.cmake)
set(reader_song_module ${CMAKE_BINARY_DIR}/songs/reader.hsc)
set(reader_song_table ${CMAKE_CURRENT_BINARY_DIR}/reader_song.cpp)
add_custom_command(
  OUTPUT ${reader_song_module} ${reader_song_table}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/songs
  COMMAND hsc_asm ${CMAKE_CURRENT_LIST_DIR}/song.hsct ${reader_song_module} ${reader_song_table}
          song.h ReaderSong
  DEPENDS hsc_asm ${CMAKE_CURRENT_LIST_DIR}/song.hsct
  COMMENT "Assembling the reader's song"
  VERBATIM)
target_sources(reader_core PRIVATE ${reader_song_table})
