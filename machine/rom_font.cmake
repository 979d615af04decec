# Our 8x8 ROM-style glyphs: text art in content/rom_font.txt, turned into
# RomFont at build time. A library of their own so that tests can check the
# glyphs without the hosts.
add_executable(rom_font_tool ${PROJECT_SOURCE_DIR}/tools/rom_font.cpp)

set(ROM_FONT_DATA ${CMAKE_CURRENT_BINARY_DIR}/rom_font_data.cpp)
compile_content(rom_font_tool ${CMAKE_CURRENT_LIST_DIR}/content/rom_font.txt ${ROM_FONT_DATA}
                "Compiling the 8x8 ROM-style glyphs")

add_library(machine_rom_font STATIC ${ROM_FONT_DATA})
target_include_directories(machine_rom_font PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(machine PUBLIC machine_rom_font)
