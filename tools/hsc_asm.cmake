# The song assembler: tracker-style song sources into HSC modules. Kept in a
# library as well so that the tests can drive the assembler directly.
if(NOT TARGET hsc_asm)
  add_library(hsc_asm_lib STATIC ${CMAKE_SOURCE_DIR}/tools/hsc_asm_lib.cpp)
  target_include_directories(hsc_asm_lib PUBLIC ${CMAKE_SOURCE_DIR}/tools)
  add_executable(hsc_asm ${CMAKE_SOURCE_DIR}/tools/hsc_asm.cpp)
  target_link_libraries(hsc_asm PRIVATE hsc_asm_lib)
endif()
