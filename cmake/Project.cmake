# orvane_library(<name> [LINK libs...] [TEST_LINK libs...] [NO_TESTS])
# One static library from the *.cpp of the calling folder; *_test.cpp files form the
# folder's test executable <name>_tests, registered case by case with CTest.
function(orvane_library name)
  cmake_parse_arguments(A "NO_TESTS" "" "LINK;TEST_LINK" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  # Helpers that only the folder's tests include (*_test_helpers.h) are the tests' own.
  list(FILTER srcs EXCLUDE REGEX "((_test|_fuzz|_bench|_main|_exports)\\.cpp|_test_helpers\\.h)$")
  add_library(${name} STATIC ${srcs})
  add_library(orvane::${name} ALIAS ${name})
  target_link_libraries(${name} PUBLIC ${A_LINK})
  if(NOT A_NO_TESTS)
    orvane_tests(${name} LINK ${name} ${A_TEST_LINK})
  endif()
endfunction()

# orvane_tests(<name> LINK libs...): the folder's *_test.cpp as <name>_tests.
function(orvane_tests name)
  cmake_parse_arguments(A "" "" "LINK" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT tests)
    return()
  endif()
  add_executable(${name}_tests ${tests})
  target_link_libraries(${name}_tests PRIVATE ${A_LINK} orvane::testsupport GTest::gtest GTest::gmock)
  set_target_properties(${name}_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name}_tests
    DISCOVERY_TIMEOUT 60
    # One variable only: gtest_discover_tests splits a list here. The test support library
    # knows the source and program folders itself.
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# orvane_fuzz(<name> <source> [SOURCES files...] LINK libs...): a libFuzzer target fuzz_<name>
# over the reader it calls. SOURCES are reader files compiled into the target itself, for a
# reader whose own library would bring in far more than it needs. Its seeds are the files of
# fuzz/<name>/ beside the source, its dictionary fuzz/<name>.dict when there is one.
# With ORVANE_FUZZ it is the fuzzer (./dev fuzz runs it); without, the same source is built
# with a main that runs each seed once, and the test fuzz.<name>.seeds runs it over them.
function(orvane_fuzz name source)
  cmake_parse_arguments(A "" "" "SOURCES;LINK" ${ARGN})
  if(ORVANE_FUZZ)
    add_executable(fuzz_${name} ${source} ${A_SOURCES})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(fuzz_${name} PRIVATE ${A_LINK})
    add_dependencies(fuzz_targets fuzz_${name})
    return()
  endif()
  set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${name})
  if(NOT IS_DIRECTORY ${seeds})
    message(FATAL_ERROR "fuzz target ${name}: no seed folder ${seeds}")
  endif()
  add_executable(fuzz_${name} ${source} ${A_SOURCES} ${CMAKE_SOURCE_DIR}/tools/fuzzreplay/fuzz_replay_main.cpp)
  target_link_libraries(fuzz_${name} PRIVATE ${A_LINK})
  set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME fuzz.${name}.seeds COMMAND fuzz_${name} ${seeds})
  set_tests_properties(fuzz.${name}.seeds PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# orvane_benchmark(<name> <sources...> LINK libs...): bench_<name>, run by ./dev bench, with the
# benchmarks' support library.
function(orvane_benchmark name)
  cmake_parse_arguments(A "" "" "LINK" ${ARGN})
  add_executable(bench_${name} ${A_UNPARSED_ARGUMENTS})
  target_link_libraries(bench_${name} PRIVATE ${A_LINK} orvane::benchsupport benchmark::benchmark)
endfunction()
