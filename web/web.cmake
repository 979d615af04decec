# The browser edition's build settings (Emscripten). Content tools and the
# Node.js harnesses run under Node.js with the real file system; the page
# programs (web/targets.cmake) override what differs for the browser.
# The programs end by unwinding to RunProgram: C++ exceptions must work.
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1 -sNODERAWFS=1 -sSINGLE_FILE=1
                 -sEXIT_RUNTIME=1)
# The emulator runs build-time tools; a single-file build needs no fetch().
find_program(VALDORIEL_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VALDORIEL_NODE} CACHE FILEPATH "Runs the content tools" FORCE)

include(${PROJECT_SOURCE_DIR}/tools/source_libraries.cmake)
