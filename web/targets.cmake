# The page, its footer naming the project's version (as --version does) and
# the reader's info text in it as text; the
# service worker's cache named after the version, with the page's files.
include(${CMAKE_CURRENT_LIST_DIR}/info_text.cmake)
info_text(${PROJECT_SOURCE_DIR}/draw/content/info.txt VALDORIEL_INFO_TEXT)
configure_file(${PROJECT_SOURCE_DIR}/web/page/index.html ${PROJECT_BINARY_DIR}/index.html @ONLY)
file(STRINGS ${PROJECT_SOURCE_DIR}/web/page-files.txt VALDORIEL_PAGE_FILES)
list(TRANSFORM VALDORIEL_PAGE_FILES REPLACE "(.+)" "'\\1'")
list(JOIN VALDORIEL_PAGE_FILES ", " VALDORIEL_PAGE_FILES)
configure_file(${PROJECT_SOURCE_DIR}/web/page/sw.js.in ${PROJECT_BINARY_DIR}/sw.js @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/page-files.txt
             ${PROJECT_SOURCE_DIR}/draw/content/info.txt)

# The page's icons: the window's icon, as the favicon and for the manifest.
set(page_icons)
foreach(size 32 192 512)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/icon-${size}.png
    COMMAND window_icon ${PROJECT_SOURCE_DIR}/draw/content/lettering.txt ${PROJECT_BINARY_DIR}/icon-${size}.png
            ${size}
    DEPENDS window_icon ${PROJECT_SOURCE_DIR}/draw/content/lettering.txt
    COMMENT "Making the page's ${size}x${size} icon" VERBATIM)
  list(APPEND page_icons ${PROJECT_BINARY_DIR}/icon-${size}.png)
endforeach()
add_custom_target(page_files DEPENDS ${page_icons})

# The browser edition's programs, made from the native ones' sources and
# libraries:
#   <program>-cli.js          the headless harness under Node.js
#   <program>.js + .wasm      the page's program, on the web host
foreach(program reader promo)
  target_link_libraries(${program} PRIVATE node_host)
  set_target_properties(${program} PROPERTIES OUTPUT_NAME ${program}-cli
                        LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/cli_pre.js)
  target_link_options(${program} PRIVATE --pre-js ${CMAKE_CURRENT_LIST_DIR}/cli_pre.js)

  get_target_property(sources ${program} SOURCES)
  get_target_property(libraries ${program} LINK_LIBRARIES)
  get_target_property(source_dir ${program} SOURCE_DIR)
  list(REMOVE_ITEM libraries node_host)
  list(TRANSFORM sources PREPEND ${source_dir}/ REGEX "^[^/]")
  add_executable(${program}_page ${sources})
  target_link_libraries(${program}_page PRIVATE ${libraries} web_host)
  set_target_properties(${program}_page PROPERTIES OUTPUT_NAME ${program}
                        LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/never-sleeps.txt)
  string(SUBSTRING ${program} 0 1 first)
  string(SUBSTRING ${program} 1 -1 rest)
  string(TOUPPER ${first} first)
  # Asyncify lets the programs' blocking loops yield to the browser. It
  # slows every function it must be able to suspend, and it counts any with
  # an indirect call among them: the sound's and the canvas's hot paths,
  # which never wait, are named in never-sleeps.txt and left as they are
  # (a function named there that waits after all stops the page).
  target_link_options(${program}_page PRIVATE
    -sASYNCIFY_REMOVE=@${CMAKE_CURRENT_LIST_DIR}/never-sleeps.txt
    -sNODERAWFS=0 -sSINGLE_FILE=0 -sENVIRONMENT=web -sMODULARIZE=1
    -sEXPORT_NAME=create${first}${rest} -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
    -sEXPORTED_RUNTIME_METHODS=FS,ccall,HEAPU8,HEAPU32 -sEXPORTED_FUNCTIONS=_main,_WebKeyDown,_WebKeyUp,_WebReleaseKeys,_WebRenderAudio,_WebConsoleLine,_WebRedraw,_WebPicture)
endforeach()
