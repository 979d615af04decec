# The promo's tests: unit tests on its core, and end-to-end runs of the real
# program under the headless host.
add_executable(promo_tests
  ${CMAKE_CURRENT_LIST_DIR}/promo_backdrop_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/promo_text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/promo_content_test.cpp
)
target_link_libraries(promo_tests PRIVATE promo_core test_support)
gtest_discover_tests(promo_tests)

add_executable(promo_program_tests ${CMAKE_CURRENT_LIST_DIR}/promo_program_test.cpp)
target_include_directories(promo_program_tests PRIVATE ${PROJECT_SOURCE_DIR}/machine)
target_link_libraries(promo_program_tests PRIVATE test_support ZLIB::ZLIB)
target_compile_definitions(promo_program_tests PRIVATE PROMO_EXECUTABLE="$<TARGET_FILE:promo>")
add_dependencies(promo_program_tests promo)
gtest_discover_tests(promo_program_tests)
