add_executable(reader_bench reader_bench.cpp)
target_link_libraries(reader_bench PRIVATE reader_core benchmark::benchmark)
target_include_directories(reader_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
