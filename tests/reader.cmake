add_executable(reader_tests reader_text_test.cpp reader_effects_test.cpp reader_compose_test.cpp
               reader_frame_step_test.cpp)
target_link_libraries(reader_tests PRIVATE reader_core test_support)
gtest_discover_tests(reader_tests)


add_executable(reader_e2e_tests reader_run_test.cpp reader_scroll_test.cpp reader_outro_test.cpp)
target_link_libraries(reader_e2e_tests PRIVATE test_support reader_core)
target_compile_definitions(reader_e2e_tests PRIVATE READER_BINARY="$<TARGET_FILE:reader>")
add_dependencies(reader_e2e_tests reader)
gtest_discover_tests(reader_e2e_tests DISCOVERY_TIMEOUT 30)
