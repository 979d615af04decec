add_executable(form_tests form_dialogs_test.cpp form_file_name_test.cpp)
target_link_libraries(form_tests PRIVATE reader_core test_support)
gtest_discover_tests(form_tests)

add_executable(form_e2e_tests form_e2e_test.cpp)
target_link_libraries(form_e2e_tests PRIVATE test_support machine)
target_compile_definitions(form_e2e_tests PRIVATE READER_BINARY="$<TARGET_FILE:reader>")
add_dependencies(form_e2e_tests reader)
gtest_discover_tests(form_e2e_tests DISCOVERY_TIMEOUT 30)
