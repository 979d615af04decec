# The Windows edition's build settings (windows/build.sh, MinGW-w64): AdPlug,
# libbinio, libpng and zlib compiled from Debian's source packages here,
# SDL2 from its own, installed static under VALDORIEL_WINDOWS_PREFIX by the
# build script. Everything is linked statically: the two .exe files are
# all a user needs.
include(${PROJECT_SOURCE_DIR}/tools/source_libraries.cmake)
find_package(SDL2 REQUIRED CONFIG)
add_library(windows_sdl2 INTERFACE)
target_link_libraries(windows_sdl2 INTERFACE SDL2::SDL2-static)
add_library(PkgConfig::SDL2 ALIAS windows_sdl2)
# -s: no symbols, which would double the size of the .exe files.
add_link_options(-static -s)
