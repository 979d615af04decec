# The libraries the programs use, compiled with a cross toolchain (the
# browser's Emscripten, Windows' MinGW-w64) from the Debian source packages
# that tools/fetch_sources.sh unpacked under VALDORIEL_SOURCES. They stand
# in for the pkg-config and find_package targets of the native build, under
# the same names.
set(VALDORIEL_SOURCES "" CACHE PATH "Debian sources fetched by tools/fetch_sources.sh")

function(debian_source_dir package out)
  file(GLOB dirs LIST_DIRECTORIES true "${VALDORIEL_SOURCES}/${package}/${package}-*")
  list(FILTER dirs EXCLUDE REGEX "\\.(dsc|xz|gz|bz2)$")
  if(NOT dirs)
    message(FATAL_ERROR "No ${package} source under ${VALDORIEL_SOURCES}: run web/build.sh or windows/build.sh")
  endif()
  list(GET dirs 0 dir)
  set(${out} ${dir} PARENT_SCOPE)
endfunction()

debian_source_dir(zlib ZLIB_SOURCE)
debian_source_dir(libpng1.6 PNG_SOURCE)
debian_source_dir(libbinio BINIO_SOURCE)
debian_source_dir(adplug ADPLUG_SOURCE)
set(SOURCES_INCLUDE ${CMAKE_BINARY_DIR}/source_include)

# zlib as Debian builds it for amd64 (UNALIGNED_OK), so deflate makes the
# same bytes.
add_library(source_zlib STATIC)
foreach(f adler32 compress crc32 deflate inffast inflate inftrees trees uncompr zutil)
  target_sources(source_zlib PRIVATE ${ZLIB_SOURCE}/${f}.c)
endforeach()
target_compile_definitions(source_zlib PRIVATE UNALIGNED_OK)
target_compile_options(source_zlib PRIVATE -w -O3)
target_include_directories(source_zlib SYSTEM PUBLIC ${ZLIB_SOURCE})
add_library(ZLIB::ZLIB ALIAS source_zlib)

# libpng with its default configuration.
file(MAKE_DIRECTORY ${SOURCES_INCLUDE})
configure_file(${PNG_SOURCE}/scripts/pnglibconf.h.prebuilt ${SOURCES_INCLUDE}/pnglibconf.h COPYONLY)
add_library(source_png STATIC)
foreach(f png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans
          pngwio pngwrite pngwtran pngwutil)
  target_sources(source_png PRIVATE ${PNG_SOURCE}/${f}.c)
endforeach()
target_compile_options(source_png PRIVATE -w)
target_include_directories(source_png SYSTEM PUBLIC ${PNG_SOURCE} ${SOURCES_INCLUDE})
target_link_libraries(source_png PUBLIC source_zlib)
add_library(PNG::PNG ALIAS source_png)

# libbinio: binio.h made from binio.h.in with the values Debian's build
# gives it, then AdPlug's HSC player and OPL emulators. Headers are laid
# out as installed: <adplug/hsc.h>, <binstr.h>.
file(READ ${BINIO_SOURCE}/src/binio.h.in binio_h)
foreach(pair "ENABLE_STRING=1" "ENABLE_IOSTREAM=1" "ISO_STDLIB=1" "WITH_MATH=1"
             "TYPE_INT=long long" "TYPE_FLOAT=long double")
  string(REGEX MATCH "^[^=]*" key "${pair}")
  string(REGEX REPLACE "^[^=]*=" "" value "${pair}")
  string(REPLACE "@${key}@" "${value}" binio_h "${binio_h}")
endforeach()
file(WRITE ${SOURCES_INCLUDE}/binio.tmp "${binio_h}")
configure_file(${SOURCES_INCLUDE}/binio.tmp ${SOURCES_INCLUDE}/binio.h COPYONLY)
file(GLOB adplug_headers ${ADPLUG_SOURCE}/src/*.h)
file(COPY ${adplug_headers} DESTINATION ${SOURCES_INCLUDE}/adplug)

add_library(source_adplug STATIC
  ${BINIO_SOURCE}/src/binio.cpp ${BINIO_SOURCE}/src/binfile.cpp ${BINIO_SOURCE}/src/binstr.cpp
  ${BINIO_SOURCE}/src/binwrap.cpp
  ${ADPLUG_SOURCE}/src/hsc.cpp ${ADPLUG_SOURCE}/src/player.cpp ${ADPLUG_SOURCE}/src/fprovide.cpp
  ${ADPLUG_SOURCE}/src/nemuopl.cpp ${ADPLUG_SOURCE}/src/nukedopl.c ${ADPLUG_SOURCE}/src/debug.c
  ${ADPLUG_SOURCE}/src/woodyopl.cpp ${ADPLUG_SOURCE}/src/emuopl.cpp ${ADPLUG_SOURCE}/src/fmopl.c
  ${ADPLUG_SOURCE}/src/database.cpp ${PROJECT_SOURCE_DIR}/hosts/web/adplug_database.cpp)
if(NOT WIN32)
  target_compile_definitions(source_adplug PRIVATE stricmp=strcasecmp)
endif()
target_compile_options(source_adplug PRIVATE -w $<$<COMPILE_LANGUAGE:CXX>:-Wno-register>)  # old C++
target_include_directories(source_adplug PRIVATE ${ADPLUG_SOURCE}/src)
target_include_directories(source_adplug SYSTEM PUBLIC ${SOURCES_INCLUDE} ${BINIO_SOURCE}/src)
add_library(PkgConfig::ADPLUG ALIAS source_adplug)
