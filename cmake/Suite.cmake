# Helpers shared by every target's CMakeLists.

# Every public header is included by its path from the top of the tree
# ("platform/core/Profile.h", "lib/geometry/Point3d.h"), so names never clash
# between targets and a reach into another target's detail/ is easy to spot.
function(suite_target_includes target)
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
endfunction()

# suite_interface(target Header.h...): a header-only interface library, the
# declarations a module's callers compile against. It links nothing and
# adds nothing to a link: a caller of a module the program loads by name
# links the module's interface, never the module. The headers are listed as
# its sources so that the tree's checks know whose they are.
function(suite_interface target)
  add_library(${target} INTERFACE ${ARGN})
  target_include_directories(${target} INTERFACE $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
endfunction()

# suite_test_flags(target): compile a test executable's own sources
# unoptimised, in the sanitizer tree and in the optimised ones (the release
# tree's road tests: the code under test keeps its own flags in its
# libraries, the test's checks gain nothing from optimising); for test
# programs not made by suite_test. suite_test_optimized_flags(target): the
# flags of a test whose own code computes a lot (suite_test(... OPTIMIZED):
# oracles, rasters, random cases): the tree's own, at most -O1. These are
# the flags the test executables' precompiled headers are made with
# (suite_test_pch_providers()).
function(suite_test_flags target)
  if(SUITE_SANITIZE OR CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

function(suite_test_optimized_flags target)
  set_target_properties(${target} PROPERTIES SUITE_OPTIMIZED ON)
  if(NOT SUITE_SANITIZE AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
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

# suite_road(TESTS name... | FOLDER [RELEASE name...] [NEEDS target...])
# Marks tests that exercise a whole road (host scripts, programs run headless
# on the samples, whole nesting jobs, outside judges of written files) with
# the CTest label `road`. FOLDER marks every test of the calling folder (at
# its end). `make test` runs every test once, under the sanitizers, but two
# kinds of road test on the release tree (build-release, the build `make
# demo` ships, what users get), label `release_road`: a program walked on a
# desktop by real X input (label `desktop`; it also gets `desktop_road`, and
# runs on the release tree only), and the tests named after RELEASE, which
# do more there than the sanitizer tree can afford (they run in both). In
# the release tree (SUITE_TESTS_ON_DEMAND) test executables are left out of
# the default build: the target release_road_tests builds those of the
# release roads, road_tests those of every road test (for ctest -L road
# there, by hand). A test named like its executable brings it; NEEDS names
# any other test executable they run.
function(suite_road)
  cmake_parse_arguments(R "FOLDER" "" "TESTS;RELEASE;NEEDS" ${ARGN})
  if(NOT SUITE_TESTS)
    return()
  endif()
  set_property(DIRECTORY APPEND PROPERTY SUITE_RELEASE_ROADS ${R_RELEASE})
  set(release OFF)
  foreach(t IN LISTS R_TESTS R_RELEASE)
    _suite_release_road(${t} r)
    if(r)
      set(release ON)
    endif()
  endforeach()
  foreach(n IN LISTS R_NEEDS)
    _suite_road_needs(${n} ${release})
  endforeach()
  if(R_FOLDER)
    cmake_language(DEFER CALL _suite_road_folder)
  endif()
  _suite_road_tests(${R_TESTS} ${R_RELEASE})
endfunction()

# Whether test `t` runs on the release tree: a desktop walk, or named
# after RELEASE in this folder.
function(_suite_release_road t out)
  set(r OFF)
  if(TEST ${t})
    get_property(labels TEST ${t} PROPERTY LABELS)
    get_property(named DIRECTORY PROPERTY SUITE_RELEASE_ROADS)
    if("desktop" IN_LIST labels OR t IN_LIST named)
      set(r ON)
    endif()
  endif()
  set(${out} ${r} PARENT_SCOPE)
endfunction()

# Tests a folder left out (no outside judge installed) are passed over.
function(_suite_road_tests)
  foreach(t IN LISTS ARGN)
    if(NOT TEST ${t})
      continue()
    endif()
    get_property(labels TEST ${t} PROPERTY LABELS)
    if(NOT "road" IN_LIST labels)
      set_property(TEST ${t} APPEND PROPERTY LABELS road)
    endif()
    _suite_release_road(${t} release)
    if("desktop" IN_LIST labels AND NOT "desktop_road" IN_LIST labels)
      set_property(TEST ${t} APPEND PROPERTY LABELS desktop_road)
    elseif(NOT SUITE_SANITIZE)
      # A walk spends its time waiting for windows, not computing, and
      # most other road tests wait on the programs and judges they run:
      # a road run of the release tree gives ctest four slots a core, a
      # walk takes one and every other road test two.
      set_property(TEST ${t} PROPERTY PROCESSORS 2)
    endif()
    if(release AND NOT "release_road" IN_LIST labels)
      set_property(TEST ${t} APPEND PROPERTY LABELS release_road)
    endif()
    if(TARGET ${t})
      _suite_road_needs(${t} ${release})
    endif()
  endforeach()
endfunction()

# road_tests builds `target`, and release_road_tests too where a release
# road needs it (`release`); for a test made by suite_test, its bundle
# (once the folder's end has made it).
function(_suite_road_needs target release)
  get_target_property(carrier ${target} SUITE_TEST_CARRIER)
  if(NOT carrier)
    add_dependencies(road_tests ${target})
    if(release)
      add_dependencies(release_road_tests ${target})
    endif()
    return()
  endif()
  get_target_property(bundle ${target} SUITE_TEST_BUNDLE)
  if(bundle)
    add_dependencies(road_tests ${bundle})
    if(release)
      add_dependencies(release_road_tests ${bundle})
    endif()
  else()
    set_target_properties(${target} PROPERTIES SUITE_ROAD ON)
    if(release)
      set_target_properties(${target} PROPERTIES SUITE_RELEASE_ROAD ON)
    endif()
  endif()
endfunction()

function(_suite_road_folder)
  get_property(tests DIRECTORY PROPERTY TESTS)
  _suite_road_tests(${tests})
endfunction()

if(SUITE_TESTS AND NOT TARGET road_tests)
  add_custom_target(road_tests)
  add_custom_target(release_road_tests)
endif()
if(SUITE_BENCH AND NOT TARGET benchmarks)
  add_custom_target(benchmarks)
endif()

# suite_test(NAME name [OPTIMIZED] [ALONE] SOURCES a.cpp b.cpp LIBS lib1 lib2 [ENV VAR=value ...])
# One GoogleTest test registered with CTest as `name`, running the tests of
# SOURCES. With test bundles (SUITE_TEST_BUNDLES, the default) the tests of
# a folder that link the same libraries share one executable (a bundle,
# below); `name` is then a target that carries what the test's executable
# is built with (target_compile_definitions, add_dependencies,
# target_link_libraries and the like work on it as they did on its own
# executable) and is never built itself. ALONE gives the test a bundle of
# its own (a test whose executable is run by another test, or whose tests
# must not share a process with others'). suite_test_runner() gives the
# path of the executable that runs a test.
option(SUITE_TEST_BUNDLES "The tests of a folder linking the same libraries share one executable" ON)
function(suite_test)
  cmake_parse_arguments(T "OPTIMIZED;ALONE" "NAME" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT SUITE_TESTS)
    return()
  endif()
  if(NOT SUITE_TEST_BUNDLES)
    add_executable(${T_NAME} ${T_SOURCES})
    _suite_on_demand(${T_NAME})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
    _suite_test_executable_flags(${T_NAME} "${T_OPTIMIZED}")
    set_target_properties(${T_NAME} PROPERTIES SUITE_TEST_RUNNER "$<TARGET_FILE:${T_NAME}>")
    add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_brief=1)
  else()
    # The carrier: an object library nothing builds or links, whose
    # properties the folder's bundles are made from at its end.
    add_library(${T_NAME} OBJECT EXCLUDE_FROM_ALL ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS})
    set(sources "")
    set(relative "")
    foreach(s IN LISTS T_SOURCES)
      get_filename_component(path ${s} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      list(APPEND sources ${path})
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${path})
      list(APPEND relative ${rel})
    endforeach()
    set_target_properties(${T_NAME} PROPERTIES UNITY_BUILD OFF SUITE_TEST_CARRIER ON
      SUITE_TEST_OPTIMIZED "${T_OPTIMIZED}" SUITE_TEST_ALONE "${T_ALONE}" SUITE_TEST_SOURCES "${sources}")
    list(JOIN relative "," words)
    add_test(NAME ${T_NAME}
      COMMAND $<GENEX_EVAL:$<TARGET_PROPERTY:${T_NAME},SUITE_TEST_RUNNER>> --gtest_brief=1 --suite_sources=${words})
    get_property(carriers DIRECTORY PROPERTY SUITE_TEST_CARRIERS)
    if(NOT carriers)
      cmake_language(DEFER CALL _suite_test_bundles)
    endif()
    set_property(DIRECTORY APPEND PROPERTY SUITE_TEST_CARRIERS ${T_NAME})
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SUITE_SOURCE_DIR=${PROJECT_SOURCE_DIR};${T_ENV}"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  suite_isolate_tests()
endfunction()

# suite_test_runner(out name): in `out`, the path (a generator expression)
# of the executable that runs test `name`. A bundle run without
# --suite_sources runs every test it holds: give such a caller an ALONE test.
function(suite_test_runner out name)
  set(${out} "$<GENEX_EVAL:$<TARGET_PROPERTY:${name},SUITE_TEST_RUNNER>>" PARENT_SCOPE)
endfunction()

function(_suite_test_executable_flags target optimized)
  # Test sources are mostly gtest macro expansions: optimising them under the
  # sanitizers costs three to four times the compile time and gains nothing
  # (the code under test keeps its own flags).
  # OPTIMIZED keeps some optimisation for tests whose own code computes a lot
  # (oracles, rasters, random cases).
  if(optimized)
    suite_test_optimized_flags(${target})
  else()
    suite_test_flags(${target})
  endif()
  suite_test_pch(${target})
endfunction()

# Dependencies run down the floors (docs/ARCHITECTURE.md, "Floors"): the
# tree's sources include no header of a floor above their own, and the check
# itself fails on an upward include planted in a copy of them.
function(suite_include_floors_tests)
  if(NOT SUITE_TESTS)
    return()
  endif()
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  add_test(NAME include_floors
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/testing/include_floors.py ${PROJECT_SOURCE_DIR})
  add_test(NAME include_floors_planted
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/testing/include_floors.py --self-test
            ${PROJECT_SOURCE_DIR})
  set_tests_properties(include_floors include_floors_planted PROPERTIES LABELS floors)
  # One folder, one target, one line of the README's Layout
  # (cmake/testing/layout_check.py): the tree configured once more, into a
  # scratch folder with CMake's file API, and judged; the check itself on a
  # small project of its own with each kind of fault planted.
  add_test(NAME layout_check
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/testing/layout_check.py ${PROJECT_SOURCE_DIR}
            --cmake ${CMAKE_COMMAND})
  add_test(NAME layout_check_planted
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/testing/layout_check.py --self-test
            --cmake ${CMAKE_COMMAND})
  set_tests_properties(layout_check layout_check_planted PROPERTIES LABELS floors)
endfunction()

# The main of every bundle (cmake/testing/BundleMain.cpp): made once a tree,
# at the top, before the folders.
function(suite_test_bundle_main)
  if(NOT SUITE_TESTS OR NOT SUITE_TEST_BUNDLES)
    return()
  endif()
  add_library(suite_test_bundle_main STATIC ${PROJECT_SOURCE_DIR}/cmake/testing/BundleMain.cpp)
  _suite_on_demand(suite_test_bundle_main)
  target_link_libraries(suite_test_bundle_main PUBLIC GTest::gtest)
  # What the bundles built in the tree run: every test they hold, each by
  # the CTest test of its source.
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  add_test(NAME suite_test_bundles COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/testing/bundles_check.py
    ${PROJECT_BINARY_DIR} ${CMAKE_CTEST_COMMAND})
endfunction()

# Test bundles. Most test executables have one source, and each compiled
# alone parses and instantiates the same headers (the platform's, Qt's,
# the standard library's) and is linked with the libraries it tests: on
# CI's two cores that was a third of a cold build. At the end of a folder
# its tests go into bundles, one executable each, whose sources are batched
# like any target's (cmake/BuildCost.cmake) and linked once. Tests share a
# bundle when they are made alike: the same libraries of the suite (Qt and
# other imported libraries are added to the union), output folder, optimisation, compile
# options and include folders, no macro defined two ways and no second
# fuzz entry point (a source two of them share is compiled once, with the
# bundle's macros). A test's own
# CTest entry runs the bundle with --suite_sources, so it runs the tests of
# its own sources only, in a process of its own, as before.
function(_suite_test_bundles)
  get_property(carriers DIRECTORY PROPERTY SUITE_TEST_CARRIERS)
  file(RELATIVE_PATH stem ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "[^A-Za-z0-9]" "_" stem "${stem}")
  set(count 0)
  foreach(c IN LISTS carriers)
    get_target_property(libs ${c} LINK_LIBRARIES)
    get_target_property(defs ${c} COMPILE_DEFINITIONS)
    get_target_property(options ${c} COMPILE_OPTIONS)
    get_target_property(includes ${c} INCLUDE_DIRECTORIES)
    get_target_property(link_options ${c} LINK_OPTIONS)
    get_target_property(optimized ${c} SUITE_TEST_OPTIMIZED)
    get_target_property(alone ${c} SUITE_TEST_ALONE)
    get_target_property(sources ${c} SUITE_TEST_SOURCES)
    get_target_property(output_dir ${c} RUNTIME_OUTPUT_DIRECTORY)
    foreach(v libs defs options includes link_options output_dir)
      if(NOT ${v})
        set(${v} "")
      endif()
    endforeach()
    set(own "")
    foreach(l IN LISTS libs)
      if(NOT l MATCHES "::")
        list(APPEND own "${l}")
      endif()
    endforeach()
    list(SORT own)
    set(key "${optimized}|${own}|${options}|${includes}|${link_options}|${output_dir}")
    # A test that drives a fuzz target defines its entry point, which a
    # bundle can hold once. A test that sets up the whole process before
    # main (a GoogleTest environment, which runs whatever tests are chosen;
    # the application object, one a process; resources registered for the
    # program, which another test's could meet) is bundled alone: the other
    # tests would run in the process it set up.
    set(fuzz OFF)
    set(process_setup "AddGlobalTestEnvironment|Registrar|^(static )?[A-Za-z_:]*App[A-Za-z_]* +[A-Za-z_]+ *[({;]")
    foreach(s IN LISTS sources)
      # Each source read once, for the lines of either kind.
      file(STRINGS ${s} lines REGEX "LLVMFuzzerTestOneInput\\(|${process_setup}")
      foreach(line IN LISTS lines)
        if(line MATCHES "LLVMFuzzerTestOneInput\\(")
          set(fuzz ON)
        endif()
        if(line MATCHES "${process_setup}")
          set(alone ON)
        endif()
      endforeach()
    endforeach()
    # The first bundle of the same key whose macros and sources agree.
    set(chosen "")
    if(NOT alone AND count GREATER 0)
      foreach(i RANGE 1 ${count})
        if(NOT _b${i}_key STREQUAL key OR _b${i}_alone OR (fuzz AND _b${i}_fuzz))
          continue()
        endif()
        _suite_defs_agree("${_b${i}_defs}" "${defs}" agree)
        if(agree)
          set(chosen ${i})
          break()
        endif()
      endforeach()
    endif()
    if(NOT chosen)
      math(EXPR count "${count} + 1")
      set(chosen ${count})
      set(_b${chosen}_key "${key}")
      set(_b${chosen}_alone "${alone}")
      set(_b${chosen}_fuzz OFF)
      set(_b${chosen}_defs "")
      set(_b${chosen}_sources "")
      set(_b${chosen}_libs "")
      set(_b${chosen}_members "")
      set(_b${chosen}_optimized "${optimized}")
      set(_b${chosen}_options "${options}")
      set(_b${chosen}_link_options "${link_options}")
      set(_b${chosen}_output_dir "${output_dir}")
    endif()
    if(fuzz)
      set(_b${chosen}_fuzz ON)
    endif()
    foreach(d IN LISTS defs)
      if(NOT d IN_LIST _b${chosen}_defs)
        list(APPEND _b${chosen}_defs "${d}")
      endif()
    endforeach()
    foreach(l IN LISTS libs)
      if(NOT l IN_LIST _b${chosen}_libs)
        list(APPEND _b${chosen}_libs "${l}")
      endif()
    endforeach()
    # A source two tests share (a fixture) is compiled once.
    foreach(s IN LISTS sources)
      if(NOT s IN_LIST _b${chosen}_sources)
        list(APPEND _b${chosen}_sources ${s})
      endif()
    endforeach()
    list(APPEND _b${chosen}_members ${c})
  endforeach()
  if(count EQUAL 0)
    return()
  endif()
  foreach(i RANGE 1 ${count})
    list(GET _b${i}_members 0 first)
    list(LENGTH _b${i}_members n)
    if(n EQUAL 1)
      set(b ${first}_run)
    else()
      set(b tests_${stem}_${i})
    endif()
    add_executable(${b} ${_b${i}_sources})
    # -DSUITE_TEST_BUNDLES_DEBUG=ON lists the bundles and their keys.
    if(SUITE_TEST_BUNDLES_DEBUG)
      message(STATUS "bundle ${b}: ${_b${i}_members} KEY ${_b${i}_key}")
    endif()
    if(_b${i}_output_dir AND NOT _b${i}_output_dir STREQUAL CMAKE_RUNTIME_OUTPUT_DIRECTORY)
      set_target_properties(${b} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${_b${i}_output_dir})
    elseif(n EQUAL 1)
      # A bundle of one keeps its test's name, as the executable had it (in
      # a folder of the test's own, the name of the folder's target for the
      # test is taken).
      set_target_properties(${b} PROPERTIES OUTPUT_NAME ${first})
    endif()
    _suite_on_demand(${b})
    target_link_libraries(${b} PRIVATE ${_b${i}_libs} suite_test_bundle_main GTest::gtest GTest::gmock
      Threads::Threads)
    target_compile_definitions(${b} PRIVATE ${_b${i}_defs})
    target_compile_options(${b} PRIVATE ${_b${i}_options})
    target_link_options(${b} PRIVATE ${_b${i}_link_options})
    _suite_test_executable_flags(${b} "${_b${i}_optimized}")
    foreach(c IN LISTS _b${i}_members)
      set_target_properties(${c} PROPERTIES SUITE_TEST_RUNNER "$<TARGET_FILE:${b}>" SUITE_TEST_BUNDLE ${b})
      get_target_property(deps ${c} MANUALLY_ADDED_DEPENDENCIES)
      if(deps)
        add_dependencies(${b} ${deps})
      endif()
      get_target_property(road ${c} SUITE_ROAD)
      if(road)
        add_dependencies(road_tests ${b})
      endif()
      get_target_property(release ${c} SUITE_RELEASE_ROAD)
      if(release)
        add_dependencies(release_road_tests ${b})
      endif()
    endforeach()
  endforeach()
endfunction()

# Two lists of compile definitions agree when no macro is defined in both
# with different values.
function(_suite_defs_agree a b out)
  set(result ON)
  foreach(x IN LISTS a)
    string(REGEX REPLACE "=.*" "" xn "${x}")
    foreach(y IN LISTS b)
      string(REGEX REPLACE "=.*" "" yn "${y}")
      if(xn STREQUAL yn AND NOT x STREQUAL y)
        set(result OFF)
      endif()
    endforeach()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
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
  # Alone: each program's check is the same source with macros of its own.
  suite_test(NAME ${name} ALONE SOURCES ${PROJECT_SOURCE_DIR}/platform/win/testing/DialogLayoutTest.cpp ${L_SOURCES}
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
