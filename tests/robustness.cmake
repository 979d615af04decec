# Robustness: soak runs of both programs with random keys, the fuzzers of
# the key-script reader and the command line, long runs that watch the
# heap, and the host's faults (display, sound, a window pushed around).

add_executable(soak_tests
  ${CMAKE_CURRENT_LIST_DIR}/soak_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/soak_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/soak_apl_file.cpp)
target_include_directories(soak_tests PRIVATE ${PROJECT_SOURCE_DIR}/machine)
target_link_libraries(soak_tests PRIVATE test_support)
target_compile_definitions(soak_tests PRIVATE
  READER_BINARY="$<TARGET_FILE:reader>" PROMO_BINARY="$<TARGET_FILE:promo>")
add_dependencies(soak_tests reader promo)
gtest_discover_tests(soak_tests DISCOVERY_TIMEOUT 30 PROPERTIES LABELS soak TIMEOUT 900)

# libFuzzer targets, built with clang in a build of their own:
#   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DVALDORIEL_FUZZ=ON
#   cmake --build build-fuzz --target fuzz_key_script fuzz_options
#   ctest --test-dir build-fuzz -L fuzz
# Each runs VALDORIEL_FUZZ_SECONDS from the seed corpus in fuzz_corpus/;
# what it finds new goes to the build directory, never into the sources.
if(VALDORIEL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VALDORIEL_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++")
  endif()
  set(VALDORIEL_FUZZ_SECONDS 60 CACHE STRING "How long each fuzzer runs under ctest")
  set(fuzz_flags -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  set(fuzz_key_script_sources key_script.cpp key_names.cpp pc_keys.cpp machine_state.cpp)
  set(fuzz_options_sources options.cpp)
  foreach(name key_script options)
    set(target fuzz_${name})
    list(TRANSFORM ${target}_sources PREPEND ${PROJECT_SOURCE_DIR}/machine/)
    add_executable(${target} ${CMAKE_CURRENT_LIST_DIR}/${target}.cpp ${${target}_sources})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/machine)
    target_compile_options(${target} PRIVATE ${fuzz_flags})
    target_link_options(${target} PRIVATE ${fuzz_flags})
    set(found ${CMAKE_CURRENT_BINARY_DIR}/fuzz_found/${name})
    file(MAKE_DIRECTORY ${found})
    add_test(NAME ${target}
      COMMAND ${target} -max_total_time=${VALDORIEL_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048
              -print_final_stats=1 -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/fuzz_found/${name}-
              ${found} ${CMAKE_CURRENT_LIST_DIR}/fuzz_corpus/${name})
    math(EXPR limit "${VALDORIEL_FUZZ_SECONDS} + 120")
    set_tests_properties(${target} PROPERTIES LABELS fuzz TIMEOUT ${limit})
  endforeach()
endif()

# The long runs and the host faults start the programs themselves, on a
# private Xvfb for the window.
pkg_check_modules(X11 IMPORTED_TARGET x11)
if(X11_FOUND)
  add_library(robustness_support STATIC
    ${CMAKE_CURRENT_LIST_DIR}/host_fault_process.cpp
    ${CMAKE_CURRENT_LIST_DIR}/host_fault_display.cpp)
  target_link_libraries(robustness_support PUBLIC test_support PkgConfig::X11)

  add_executable(host_fault_tests ${CMAKE_CURRENT_LIST_DIR}/host_fault_test.cpp)
  target_link_libraries(host_fault_tests PRIVATE robustness_support)
  target_compile_definitions(host_fault_tests PRIVATE
    READER_BINARY="$<TARGET_FILE:reader>" PROMO_BINARY="$<TARGET_FILE:promo>")
  add_dependencies(host_fault_tests reader promo)
  gtest_discover_tests(host_fault_tests DISCOVERY_TIMEOUT 30 PROPERTIES LABELS host_fault TIMEOUT 600)

  # The allocation counter is preloaded, which the sanitizers' own
  # allocator does not allow; their build finds leaks its own way.
  if(NOT VALDORIEL_SANITIZE)
    add_library(alloc_counter MODULE ${CMAKE_CURRENT_LIST_DIR}/alloc_counter.c)
    target_link_libraries(alloc_counter PRIVATE ${CMAKE_DL_LIBS})
    add_executable(long_run_tests ${CMAKE_CURRENT_LIST_DIR}/long_run_test.cpp)
    target_link_libraries(long_run_tests PRIVATE robustness_support)
    target_compile_definitions(long_run_tests PRIVATE
      READER_BINARY="$<TARGET_FILE:reader>" PROMO_BINARY="$<TARGET_FILE:promo>"
      ALLOC_COUNTER="$<TARGET_FILE:alloc_counter>")
    add_dependencies(long_run_tests reader promo alloc_counter)
    gtest_discover_tests(long_run_tests DISCOVERY_TIMEOUT 30 PROPERTIES LABELS long_run TIMEOUT 1800)
  endif()
else()
  message(STATUS "x11 not found: no host-fault and long-run tests")
endif()
