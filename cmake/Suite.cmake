# Helpers shared by every target's CMakeLists.

# Every public header is included by its path from the top of the tree
# ("platform/core/Profile.h", "lib/geometry/Point3d.h"), so names never clash
# between targets and a reach into another target's detail/ is easy to spot.
function(suite_target_includes target)
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
endfunction()

# suite_test_flags(target): compile a test executable's own sources unoptimised
# in sanitizer builds; for test programs not made by suite_test.
function(suite_test_flags target)
  if(SUITE_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# suite_test(NAME name [OPTIMIZED] SOURCES a.cpp b.cpp LIBS lib1 lib2 [ENV VAR=value ...])
# One GoogleTest executable registered with CTest as one test.
function(suite_test)
  cmake_parse_arguments(T "OPTIMIZED" "NAME" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT SUITE_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  # Test sources are mostly gtest macro expansions: optimising them under the
  # sanitizers costs three to four times the compile time and gains nothing
  # (the code under test keeps its own flags).
  # OPTIMIZED keeps the build's flags for tests whose own code computes a lot
  # (oracles, rasters, random cases).
  if(NOT T_OPTIMIZED)
    suite_test_flags(${T_NAME})
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_brief=1)
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SUITE_SOURCE_DIR=${PROJECT_SOURCE_DIR};${T_ENV}"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# suite_bench(NAME name SOURCES a.cpp LIBS lib1)
function(suite_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT SUITE_BENCH)
    return()
  endif()
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()
