# The song assembler: tracker-style song sources into HSC modules. Kept in a
# library as well so that the tests can drive the assembler directly.
if(NOT TARGET hsc_asm)
  add_library(hsc_asm_lib STATIC ${CMAKE_SOURCE_DIR}/tools/hsc_asm_lib.cpp)
  target_include_directories(hsc_asm_lib PUBLIC ${CMAKE_SOURCE_DIR}/tools)
  add_executable(hsc_asm ${CMAKE_SOURCE_DIR}/tools/hsc_asm.cpp)
  target_link_libraries(hsc_asm PRIVATE hsc_asm_lib)
endif()

# assemble_song(<source> <name> <symbol> <table-output>)
# Assembles a song source into songs/<name>.hsc in the build tree (for any
# HSC player) and into a C++ table named <symbol>, declared in song.h.
function(assemble_song source name symbol table)
  set(module ${CMAKE_BINARY_DIR}/songs/${name}.hsc)
  add_custom_command(
    OUTPUT ${module} ${table}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/songs
    COMMAND hsc_asm ${source} ${module} ${table} song.h ${symbol}
    DEPENDS hsc_asm ${source}
    COMMENT "Assembling the ${name} song"
    VERBATIM)
endfunction()
