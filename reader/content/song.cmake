# The reader's song: assembled from its tracker source at build time. The
# module stays in the build tree as songs/reader.hsc for any HSC player.
include(${CMAKE_SOURCE_DIR}/tools/hsc_asm.cmake)
set(reader_song_table ${CMAKE_CURRENT_BINARY_DIR}/reader_song.cpp)
assemble_song(${CMAKE_CURRENT_LIST_DIR}/song.hsct reader ReaderSong ${reader_song_table})
target_sources(reader_core PRIVATE ${reader_song_table})
