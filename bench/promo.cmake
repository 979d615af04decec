add_executable(promo_bench ${CMAKE_CURRENT_LIST_DIR}/promo_bench.cpp)
target_link_libraries(promo_bench PRIVATE promo_core benchmark::benchmark benchmark::benchmark_main)
