# Helpers shared by every target's CMakeLists.

# Every public header is included by its path from the top of the tree
# ("platform/core/Profile.h", "lib/geometry/Point3d.h"), so names never clash
# between targets and a reach into another target's detail/ is easy to spot.
function(suite_target_includes target)
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
endfunction()

# suite_test_flags(target): compile a test executable's own sources
# unoptimised in sanitizer builds, and at -O1 in optimised builds (the
# release tree's road tests: the code under test keeps -O3 in its own
# libraries, the test's checks gain nothing from it); for test programs not
# made by suite_test. The flags are the ones the test executables'
# precompiled headers are made with (suite_test_pch_providers()).
function(suite_test_flags target)
  if(SUITE_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  elseif(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    target_compile_options(${target} PRIVATE -O1)
  endif()
endfunction()

# suite_unloadable(target): nothing in the library pins it in memory, so
# freeing it unloads it and drops its tables. GCC gives the objects of
# inline variables and of static locals of inline functions unique symbols
# (STB_GNU_UNIQUE), which keep a library loaded for good; -fno-gnu-unique
# makes them weak. Clang never makes unique symbols (and refuses the flag).
function(suite_unloadable target)
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
endfunction()

# suite_road(TESTS name... | FOLDER [NEEDS target...])
# Marks tests that exercise a whole road (host scripts, programs run headless
# on the samples, whole nesting jobs, outside judges of written files) with
# the CTest label `road`: `make test` runs them on the release tree too
# (build-release, the build `make demo` ships), where the optimiser, not the
# sanitizers, decides what the code does. FOLDER marks every test of the
# calling folder (at its end). In the release tree (SUITE_TESTS_ON_DEMAND)
# test executables are left out of the default build and the target
# road_tests builds those of the road tests: a test named like its
# executable brings it; NEEDS names any other test executable they run.
function(suite_road)
  cmake_parse_arguments(R "FOLDER" "" "TESTS;NEEDS" ${ARGN})
  if(NOT SUITE_TESTS)
    return()
  endif()
  foreach(n IN LISTS R_NEEDS)
    add_dependencies(road_tests ${n})
  endforeach()
  if(R_FOLDER)
    cmake_language(DEFER CALL _suite_road_folder)
  endif()
  _suite_road_tests(${R_TESTS})
endfunction()

# Tests a folder left out (no outside judge installed) are passed over.
function(_suite_road_tests)
  foreach(t IN LISTS ARGN)
    if(NOT TEST ${t})
      continue()
    endif()
    set_property(TEST ${t} APPEND PROPERTY LABELS road)
    if(TARGET ${t})
      add_dependencies(road_tests ${t})
    endif()
  endforeach()
endfunction()

function(_suite_road_folder)
  get_property(tests DIRECTORY PROPERTY TESTS)
  _suite_road_tests(${tests})
endfunction()

if(SUITE_TESTS AND NOT TARGET road_tests)
  add_custom_target(road_tests)
endif()
if(SUITE_BENCH AND NOT TARGET benchmarks)
  add_custom_target(benchmarks)
endif()

# suite_test(NAME name [OPTIMIZED] SOURCES a.cpp b.cpp LIBS lib1 lib2 [ENV VAR=value ...])
# One GoogleTest executable registered with CTest as one test.
function(suite_test)
  cmake_parse_arguments(T "OPTIMIZED" "NAME" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT SUITE_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  _suite_on_demand(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  # Test sources are mostly gtest macro expansions: optimising them under the
  # sanitizers costs three to four times the compile time and gains nothing
  # (the code under test keeps its own flags).
  # OPTIMIZED keeps the build's flags for tests whose own code computes a lot
  # (oracles, rasters, random cases).
  if(T_OPTIMIZED)
    set_target_properties(${T_NAME} PROPERTIES SUITE_OPTIMIZED ON)
  else()
    suite_test_flags(${T_NAME})
  endif()
  suite_test_pch(${T_NAME})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_brief=1)
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SUITE_SOURCE_DIR=${PROJECT_SOURCE_DIR};${T_ENV}"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  suite_isolate_tests()
endfunction()

# suite_test_library(NAME name SOURCES a.cpp ... [LIBS lib...])
# Helpers that several test executables share (fixtures, an independent
# judge of their results): a static library compiled once, with the flags
# of its folder, instead of once into each test executable that lists its
# sources. Tests link it through LIBS. In the release tree it is built
# when a test executable that links it is.
function(suite_test_library)
  cmake_parse_arguments(L "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT SUITE_TESTS)
    return()
  endif()
  add_library(${L_NAME} STATIC ${L_SOURCES})
  _suite_on_demand(${L_NAME})
  suite_target_includes(${L_NAME})
  target_link_libraries(${L_NAME} PUBLIC ${L_LIBS})
endfunction()

# suite_dialog_layout_test(PROGRAM name LIBS lib... [SOURCES setup.cpp] [MODULES module...])
# The layout check of a program's dialogs (platform/win/testing/
# DialogLayoutTest.cpp): the libraries holding its resources are linked
# whole, so that every registration is in; MODULES names the resource
# modules looked at ("-" for the program's own, the default), loaded by
# name when a library registers them; SOURCES may define
# DialogLayoutSetup() for resources registered on demand. The pictures of
# the dialogs go to <build>/dialog-shots/.
function(suite_dialog_layout_test)
  cmake_parse_arguments(L "" "PROGRAM" "LIBS;SOURCES;MODULES" ${ARGN})
  if(NOT SUITE_TESTS)
    return()
  endif()
  set(whole "")
  foreach(lib IN LISTS L_LIBS)
    list(APPEND whole "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
  if(NOT L_MODULES)
    set(L_MODULES "-")
  endif()
  list(JOIN L_MODULES "," modules)
  set(name ${L_PROGRAM}_dialog_layout_tests)
  suite_test(NAME ${name} SOURCES ${PROJECT_SOURCE_DIR}/platform/win/testing/DialogLayoutTest.cpp ${L_SOURCES}
    LIBS ${whole} platform_win)
  target_compile_definitions(${name} PRIVATE LAYOUT_PROGRAM="${L_PROGRAM}" LAYOUT_MODULES="${modules}"
    LAYOUT_SHOTS="${PROJECT_BINARY_DIR}/dialog-shots")
endfunction()

# A test or benchmark executable of the release tree is built only when asked for.
function(_suite_on_demand target)
  if(SUITE_TESTS_ON_DEMAND)
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endfunction()

# suite_isolate_tests(): every test of the calling folder gets a runtime
# folder of its own (XDG_RUNTIME_DIR), made by the `suite_runtime_folders`
# fixture. The locks of the program family, the window registry and the
# sockets of local servers live there: without it, tests running side by
# side (and other checkouts' tests, and the user's own programs) see each
# other's programs, take each other's single-instance locks and close each
# other's frames. suite_test and suite_fuzz call it; a folder that adds
# tests only with add_test calls it once. The folders are short paths under
# /tmp, as a socket path must stay within 107 bytes.
function(suite_isolate_tests)
  get_property(done DIRECTORY PROPERTY SUITE_TESTS_ISOLATED)
  if(done OR NOT SUITE_TESTS)
    return()
  endif()
  set_property(DIRECTORY PROPERTY SUITE_TESTS_ISOLATED TRUE)
  cmake_language(DEFER CALL _suite_isolate_folder_tests)
endfunction()

function(_suite_runtime_base out)
  string(MD5 tree "${PROJECT_BINARY_DIR}")
  string(SUBSTRING "${tree}" 0 8 tree)
  set(${out} /tmp/korven-tests-${tree} PARENT_SCOPE)
endfunction()

# Run at the end of a folder: its tests are all known then.
function(_suite_isolate_folder_tests)
  _suite_runtime_base(base)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(t IN LISTS tests)
    string(MD5 h "${t}")
    string(SUBSTRING "${h}" 0 10 h)
    get_test_property(${t} ENVIRONMENT env)
    if(NOT env)
      set(env "")
    endif()
    # First, so that a test's own setting wins.
    set_property(TEST ${t} PROPERTY ENVIRONMENT "XDG_RUNTIME_DIR=${base}/${h}" ${env})
    set_property(TEST ${t} APPEND PROPERTY FIXTURES_REQUIRED suite_runtime_folders)
    set_property(GLOBAL APPEND PROPERTY SUITE_RUNTIME_FOLDERS ${base}/${h})
  endforeach()
endfunction()

# Called once at the end of the top folder: the fixture that makes the
# folders (again after /tmp was emptied) before any test runs.
function(suite_runtime_fixture)
  if(NOT SUITE_TESTS)
    return()
  endif()
  get_property(folders GLOBAL PROPERTY SUITE_RUNTIME_FOLDERS)
  file(WRITE ${PROJECT_BINARY_DIR}/RuntimeFolders.cmake "set(folders \"${folders}\")\n")
  add_test(NAME suite_runtime_folders COMMAND ${CMAKE_COMMAND} -DLIST=${PROJECT_BINARY_DIR}/RuntimeFolders.cmake
    -P ${PROJECT_SOURCE_DIR}/cmake/MakeRuntimeFolders.cmake)
  set_tests_properties(suite_runtime_folders PROPERTIES FIXTURES_SETUP suite_runtime_folders)
endfunction()

# suite_bench(NAME name SOURCES a.cpp LIBS lib1)
# In the release tree (SUITE_TESTS_ON_DEMAND) benchmarks are left out of the
# default build like the tests: the target `benchmarks` builds them all
# (`make bench`).
function(suite_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT SUITE_BENCH)
    return()
  endif()
  add_executable(${B_NAME} ${B_SOURCES})
  _suite_on_demand(${B_NAME})
  add_dependencies(benchmarks ${B_NAME})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()

# suite_fuzz(NAME name SOURCES a.cpp LIBS lib1 CORPUS dir-or-file... [ENV VAR=value ...])
# One fuzz target: SOURCES define LLVMFuzzerTestOneInput. With SUITE_FUZZ
# (clang) it links libFuzzer for `make fuzz`; otherwise it links a small main
# that replays the seeds `CORPUS` (folders or single files, relative to the
# calling folder) and the regression inputs in fuzz/regress/<name>/,
# registered with CTest as `fuzz_<name>`.
function(suite_fuzz)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS;ENV;CORPUS" ${ARGN})
  set(target fuzz_${F_NAME})
  if(SUITE_FUZZ)
    add_executable(${target} ${F_SOURCES})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    if(NOT TARGET fuzz_all)
      add_custom_target(fuzz_all)
    endif()
    add_dependencies(fuzz_all ${target})
  elseif(SUITE_TESTS)
    add_executable(${target} ${F_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/ReplayMain.cpp)
    _suite_on_demand(${target})
  else()
    return()
  endif()
  suite_target_includes(${target})
  target_link_libraries(${target} PRIVATE ${F_LIBS} Threads::Threads)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
  set(corpus "")
  foreach(seed IN LISTS F_CORPUS)
    get_filename_component(seed ${seed} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND corpus ${seed})
  endforeach()
  list(JOIN corpus "," corpus_words)
  set(regress ${PROJECT_SOURCE_DIR}/fuzz/regress/${F_NAME})
  # Read by `make fuzz`: target, seed corpus, environment.
  string(REPLACE ";" " " env_words "${F_ENV}")
  set_property(GLOBAL APPEND PROPERTY SUITE_FUZZ_TARGETS "${F_NAME}|${corpus_words}|${regress}|${env_words}")
  if(NOT SUITE_FUZZ AND SUITE_TESTS)
    add_test(NAME ${target} COMMAND ${target} ${corpus} ${regress})
    set_tests_properties(${target} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SUITE_SOURCE_DIR=${PROJECT_SOURCE_DIR};${F_ENV}"
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    suite_isolate_tests()
  endif()
endfunction()
