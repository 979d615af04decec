add_executable(machine_tests machine_services_test.cpp machine_script_test.cpp machine_options_test.cpp)
target_link_libraries(machine_tests PRIVATE machine test_support)
gtest_discover_tests(machine_tests)

add_executable(harness_e2e_tests harness_e2e_test.cpp)
target_link_libraries(harness_e2e_tests PRIVATE test_support)
target_compile_definitions(harness_e2e_tests PRIVATE
  READER_BINARY="$<TARGET_FILE:reader>" PROMO_BINARY="$<TARGET_FILE:promo>")
add_dependencies(harness_e2e_tests reader promo)
gtest_discover_tests(harness_e2e_tests DISCOVERY_TIMEOUT 30)
