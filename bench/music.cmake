add_executable(music_bench music_bench.cpp)
target_link_libraries(music_bench PRIVATE reader_core machine benchmark::benchmark)
target_link_libraries(music_bench PRIVATE PkgConfig::ADPLUG)
