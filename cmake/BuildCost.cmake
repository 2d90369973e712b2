# What makes the build cheaper without changing what it builds: a cold
# build on CI's two cores has to stay well inside its time (figures in
# docs/ARCHITECTURE.md, "Build trees and CI").

# Unity builds: a target's sources are compiled in batches, one translation
# unit per batch, so the headers they share (the standard library, Qt,
# GoogleTest) are parsed and instantiated once a batch instead of once a
# file. Sources of one batch share a translation unit, so file-local names
# (static functions, anonymous namespaces, macros, using-directives) of two
# sources of one target can clash there: the batches are made so that no
# two sources of one define the same such name (found at each configure,
# below). A clash the scan misses is mended by a distinct name, or the
# source opts out:
#   set_source_files_properties(a.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# or its target does (set_target_properties(t PROPERTIES UNITY_BUILD OFF),
# after the target is made). SUITE_UNITY: ON (every target it is safe for,
# below), WHOLE (as ON, and the archives that shared objects embed too:
# only for a tree that is built, not run, as CI's fuzz check), ALL (every
# target in CMake's own batches, without the scan, to find the clashes of
# the rest), OFF (every source alone, to see a compile error without its
# batch).
set(SUITE_UNITY ON CACHE STRING "Unity builds: ON (every target it is safe for), WHOLE, ALL, OFF")
set_property(CACHE SUITE_UNITY PROPERTY STRINGS ON WHOLE ALL OFF)
set(SUITE_UNITY_BATCH 8 CACHE STRING "Sources per unity batch")
if(SUITE_UNITY STREQUAL "ALL")
  set(CMAKE_UNITY_BUILD ON)
endif()
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${SUITE_UNITY_BATCH})

# Which targets are batched (SUITE_UNITY=ON) is decided from the link graph
# when every target is known. A static library that a shared object embeds
# is not: a batch is one member of the archive, so a .so that needs one of
# its sources takes all of the batch, and two .so files then both define
# the batch's globals (classCWnd in libQXFDGdiHelp.so and
# libFormDesignerBase.so when platform_win was batched) or a resource
# module takes code it was kept apart from. Everything else takes its
# objects whole or is a program of its own, so batching changes nothing of
# what ends up where: executables, shared and module libraries (their own
# sources), static libraries linked into programs only, and object
# libraries unless an archive of their objects is embedded by a .so.
# SUITE_UNITY=WHOLE batches those too: the programs of such a tree may
# carry a batch's globals twice or load the wrong module, so it suits a
# tree that is only built and linked (CI's fuzz check), never one whose
# programs run.
function(suite_unity_targets)
  if(NOT SUITE_UNITY OR SUITE_UNITY STREQUAL "ALL")
    return()
  endif()
  _suite_all_targets(${PROJECT_SOURCE_DIR} targets)
  set(embedded "")
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(SHARED|MODULE)_LIBRARY$")
      get_target_property(links ${t} LINK_LIBRARIES)
      _suite_static_closure("${links}" embedded)
    endif()
  endforeach()
  # Object libraries whose objects an embedded archive holds.
  set(embedded_objects "")
  foreach(t IN LISTS embedded)
    get_target_property(sources ${t} SOURCES)
    foreach(s IN LISTS sources)
      if(s MATCHES "^\\$<TARGET_OBJECTS:([^>]+)>$")
        list(APPEND embedded_objects ${CMAKE_MATCH_1})
      endif()
    endforeach()
  endforeach()
  set(batched "")
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    get_target_property(unity ${t} UNITY_BUILD)
    if(unity STREQUAL "OFF" OR NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    if(NOT SUITE_UNITY STREQUAL "WHOLE" AND
       ((type STREQUAL "STATIC_LIBRARY" AND t IN_LIST embedded)
        OR (type STREQUAL "OBJECT_LIBRARY" AND t IN_LIST embedded_objects)))
      continue()
    endif()
    set_target_properties(${t} PROPERTIES UNITY_BUILD ON)
    list(APPEND batched ${t})
  endforeach()
  _suite_unity_batches("${batched}")
endfunction()

# Sources compiled alone although their target is batched, listed by hand:
# a clash the scan cannot see and a distinct name cannot mend. The hidden
# state of a class a header declares (its `struct Core;` defined in the
# source) may hold the source's anonymous-namespace types only where the
# source is its own translation unit: included into a batch, the source
# counts as a header and GCC warns of the types' linkage
# (-Wsubobject-linkage), an error in the sanitizer tree.
set(SUITE_UNITY_ALONE
  nesting/tessala/general/detail/StripSeparation.cpp
  nesting/tessala/geometry/detail/DirectSlide.cpp
)

# The batches of the batched targets: cmake/unity/file_local_names.py reads
# their sources at each configure and puts each source into the first
# batch of its target that holds none of its file-local names and fewer
# than SUITE_UNITY_BATCH of the target's sources; CMake then batches by
# those groups (UNITY_BUILD_MODE GROUP, the source property UNITY_GROUP).
# The group is a property of the source in its folder, so a source that
# several targets of a folder compile (fuzz/ReplayMain.cpp) has one group,
# which the other sources of those targets join. A source without a group
# (SKIP_UNITY_BUILD_INCLUSION, SUITE_UNITY_ALONE, one that clashes with
# every batch and is left alone in its own) is compiled alone.
function(_suite_unity_batches batched)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  set(list_file ${PROJECT_BINARY_DIR}/unity/targets.txt)
  set(groups_file ${PROJECT_BINARY_DIR}/unity/groups.txt)
  set(lines "")
  foreach(t IN LISTS batched)
    get_target_property(dir ${t} SOURCE_DIR)
    get_target_property(sources ${t} SOURCES)
    set(paths "")
    foreach(s IN LISTS sources)
      if(s MATCHES "^\\$<" OR NOT s MATCHES "\\.(cpp|cc|cxx)$")
        continue()
      endif()
      get_filename_component(path ${s} ABSOLUTE BASE_DIR ${dir})
      get_source_file_property(skip ${path} DIRECTORY ${dir} SKIP_UNITY_BUILD_INCLUSION)
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${path})
      if(rel IN_LIST SUITE_UNITY_ALONE)
        set_source_files_properties(${path} DIRECTORY ${dir} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      elseif(NOT skip)
        list(APPEND paths ${path})
      endif()
    endforeach()
    list(JOIN paths ";" joined)
    string(APPEND lines "${t}\t${dir}\t${joined}\n")
    set_target_properties(${t} PROPERTIES UNITY_BUILD_MODE GROUP)
  endforeach()
  file(WRITE ${list_file} "${lines}")
  execute_process(COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/unity/file_local_names.py
      ${list_file} ${SUITE_UNITY_BATCH} ${groups_file}
    RESULT_VARIABLE result OUTPUT_VARIABLE summary OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake/unity/file_local_names.py failed (${result}); -DSUITE_UNITY=OFF builds without batches")
  endif()
  # A source's properties belong to the folder of the target using it.
  file(STRINGS ${groups_file} groups)
  foreach(line IN LISTS groups)
    string(REPLACE "\t" ";" fields "${line}")
    list(GET fields 0 dir)
    list(GET fields 1 path)
    list(GET fields 2 group)
    set_source_files_properties(${path} DIRECTORY ${dir} PROPERTIES UNITY_GROUP ${group})
  endforeach()
  message(STATUS "Unity builds: ${summary}")
endfunction()

# The batching itself: batch sizes, clashes kept apart, shared sources.
if(SUITE_TESTS)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  add_test(NAME unity_batches COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/unity/batches_test.py)
endif()

function(_suite_all_targets dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _suite_all_targets(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Adds to the list named by `out` the static libraries of the suite that
# linking `links` brings in, through the link interfaces of static ones.
function(_suite_static_closure links out)
  set(result ${${out}})
  set(seen "")
  set(queue ${links})
  while(queue)
    list(POP_FRONT queue item)
    # $<LINK_ONLY:x>, $<LINK_LIBRARY:FEATURE,x> name a library too.
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    string(REGEX REPLACE "^\\$<LINK_LIBRARY:[A-Za-z_]+,(.*)>$" "\\1" item "${item}")
    if(NOT TARGET "${item}")
      continue()
    endif()
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    get_target_property(imported ${item} IMPORTED)
    get_target_property(type ${item} TYPE)
    if(imported OR NOT type MATCHES "^(STATIC|INTERFACE|OBJECT)_LIBRARY$" OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    if(type STREQUAL "STATIC_LIBRARY" AND NOT item IN_LIST result)
      list(APPEND result ${item})
    endif()
    get_target_property(next ${item} INTERFACE_LINK_LIBRARIES)
    if(next)
      list(APPEND queue ${next})
    endif()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The sanitizer tree (GCC, not the fuzz build) compiles unoptimised except
# in the folders below, whose tests compute a lot (nesting jobs, geometry
# kernels, curve readers, the solver's model): under ASan, code generation
# at -O1 is most of a heavy file's compile time (a dialog source of the
# platform 21.6 s at -O1, 12.4 s at -O0), while most tests spend their time
# in Qt and the file system, which are not instrumented. A folder whose
# tests get slow unoptimised joins the list; a test executable made with
# suite_test(... OPTIMIZED) keeps the tree's flags wherever it is.
set(SUITE_SANITIZE_OPTIMIZED_FOLDERS
  nesting
  geomlibs
  lib/geometry
  lib/importgeom
  lib/prtfile
  exchange/floatgeom
  exchange/cadreader
  apps/sheetsolver/model
  apps/sheetsolver/fold
  apps/sheetsolver/checking
  apps/sheetsolver/display/hidden
  apps/sheetsolver/display/dimensions
  apps/sheetsolver/display/tools
)
function(suite_sanitize_flags)
  if(NOT SUITE_SANITIZE OR SUITE_FUZZ OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  _suite_folder_optimisation(-O0 "${SUITE_SANITIZE_OPTIMIZED_FOLDERS}")
  if(SUITE_WARNINGS_AS_ERRORS)
    _suite_warnings_as_errors()
  endif()
endfunction()

# The sanitizer tree is the one every change is built in (make test, CI), so
# a warning there stops the build: every compiled target of it takes
# -Werror over the tree's -Wall -Wextra. Only there: the optimised trees
# see other warnings (GCC's flow analysis differs by optimisation level)
# and the fuzz tree is clang's. SUITE_WARNINGS_AS_ERRORS=OFF lifts it, to
# try another compiler version without mending its new warnings first.
option(SUITE_WARNINGS_AS_ERRORS "Warnings are errors in the sanitizer tree (GCC)" ON)
function(_suite_warnings_as_errors)
  _suite_all_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_compile_options(${t} PRIVATE -Werror)
    endif()
  endforeach()
endfunction()

# Sets `out` ON when the folder `rel` (relative to the top) is one of
# `folders` or lies below one of them.
function(_suite_in_folders rel folders out)
  set(inside OFF)
  foreach(folder IN LISTS folders)
    if(rel STREQUAL folder OR rel MATCHES "^${folder}/")
      set(inside ON)
      break()
    endif()
  endforeach()
  set(${out} ${inside} PARENT_SCOPE)
endfunction()

# Gives `flag` to every compiled target outside `folders` (and the top
# folder, which holds only the compiler probes, built with the tree's
# flags), unless it chose its optimisation itself (a test executable, an
# OPTIMIZED test, a test carrier, a target with an -O option of its own).
function(_suite_folder_optimisation flag folders)
  _suite_all_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    get_target_property(optimized ${t} SUITE_OPTIMIZED)
    get_target_property(carrier ${t} SUITE_TEST_CARRIER)
    get_target_property(options ${t} COMPILE_OPTIONS)
    get_target_property(dir ${t} SOURCE_DIR)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
       OR optimized OR carrier OR options MATCHES "(^|;)-O[0-9s]")
      continue()
    endif()
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
    if(rel STREQUAL "")
      continue()
    endif()
    _suite_in_folders("${rel}" "${folders}" keep)
    if(NOT keep)
      target_compile_options(${t} PRIVATE ${flag})
    endif()
  endforeach()
endfunction()

# The optimised trees (Release, what make demo ships) compile at -O3 only
# where the code computes: the folders above, and the drawing readers, whose
# speed is measured against ezdxf. Everywhere else (windows and dialogs,
# the platform layer, the database, reports, tooling, the host commands)
# -O3's extra inlining, unrolling and vectorising buys nothing a user sees
# and costs compile time (a unity batch of the job store 20.8 CPU s at -O3,
# 18.2 at -O2), so those targets take -O2, as Debian builds its packages.
# Test executables keep their own flags (suite_test_flags).
set(SUITE_RELEASE_O3_FOLDERS ${SUITE_SANITIZE_OPTIMIZED_FOLDERS}
  apps/import/readers
  exchange/drawport
  exchange/formatbridge
)
function(suite_release_flags)
  if(SUITE_SANITIZE OR SUITE_FUZZ OR NOT CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$")
    return()
  endif()
  _suite_folder_optimisation(-O2 "${SUITE_RELEASE_O3_FOLDERS}")
  _suite_folder_direct_calls("${SUITE_RELEASE_DIRECT_CALL_FOLDERS}")
endfunction()

# The suite's static libraries are compiled position-independent (shared
# objects embed them), and GCC then assumes by default that any function
# with default visibility may be replaced at run time by another object's
# definition of the same name: a call to it from its own translation unit
# is neither inlined nor specialised, and goes through the procedure table.
# Nothing of the suite replaces its own functions so (its shared objects
# that embed these libraries are linked -Bsymbolic, which binds their own
# calls at link time anyway), so the folders that compute drop the
# assumption. What a library exports stays as it was: visibility is not
# touched, only how a library's own calls are compiled. Where it paid: the
# folders the automatic unfold runs in (sheetsolver-unfold on a staircase of
# 500 bends, 451 to 409 million instructions). Elsewhere it changes what
# the compiler inlines, and so which template instances a shared object
# without a version script exports (libimport_window.so took one of the
# drawing readers' hash maps): a folder joins when a measurement says so
# and the exports of the shared objects that embed it stay the same
# (nm -D --defined-only before and after).
set(SUITE_RELEASE_DIRECT_CALL_FOLDERS
  lib/geometry
  lib/importgeom
  apps/sheetsolver/model
  apps/sheetsolver/fold
  apps/sheetsolver/checking
)
function(_suite_folder_direct_calls folders)
  _suite_all_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    get_target_property(carrier ${t} SUITE_TEST_CARRIER)
    get_target_property(dir ${t} SOURCE_DIR)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$" OR carrier)
      continue()
    endif()
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
    _suite_in_folders("${rel}" "${folders}" inside)
    if(inside)
      target_compile_options(${t} PRIVATE -fno-semantic-interposition)
    endif()
  endforeach()
endfunction()

# The linker: the compiler's own (GNU ld) unless SUITE_LINKER names another
# for -fuse-ld. ld.lld links faster but writes GCC's unique symbols
# (STB_GNU_UNIQUE) as plain globals: a library whose inline variables pin it
# in memory with GNU ld is unloaded by FreeLibrary under lld, and a handler
# it left behind runs after it is gone (platform_win_module_tests crashes at
# exit). Linking is a small share of the build's time, so the default stays.
set(SUITE_LINKER "" CACHE STRING "Linker given to -fuse-ld (empty: the compiler's own)")
if(SUITE_LINKER)
  add_link_options(-fuse-ld=${SUITE_LINKER})
endif()

# What a tree takes on disk. The sanitizer tree's test executables each embed
# the libraries they test, with the sanitizers' data and its pointers; most of
# an executable's relocations are relative ones (PIE), which packed (DT_RELR,
# glibc 2.36) take a bitmap instead of 24 bytes each, and its debug sections
# go compressed: together about a third of the tree (13 GB), which a CI
# machine low on disk ran out of. Both are link-time settings; the
# sanitizers' reports and gdb read compressed line tables as they are.
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" SUITE_LINK_PACKED_RELOCS)
if(SUITE_LINK_PACKED_RELOCS)
  add_link_options(-Wl,-z,pack-relative-relocs)
endif()
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
  check_linker_flag(CXX "-gz" SUITE_LINK_COMPRESSED_DEBUG)
  if(SUITE_LINK_COMPRESSED_DEBUG)
    add_link_options(-gz)
  endif()
endif()

# Precompiled headers of the test executables: GoogleTest, GoogleMock and the
# standard headers they bring are parsed and instantiated once a tree
# instead of once a test translation unit (a one-test source with them
# costs 3.8 CPU s under the sanitizers, 1.1 s with them precompiled; unity
# batches share nothing between test executables, and most have a single
# source). GCC takes a precompiled header only where the flags that
# shape it (optimisation, -fPIE, the sanitizers, the macros it sees) are
# those it was made with, so one is made for each flag set a test source is
# compiled with, by a small program of the top folder
# (suite_test_pch_providers(), called before the folders join), and every
# test executable reuses the one of its flags (REUSE_FROM). A test whose
# flags differ still compiles: GCC then reads the headers themselves and
# warns (-Winvalid-pch), which is the sign to give it the flags of the
# others or a header set of its own. Test sources are compiled -fPIC, as
# Qt asks of every target that links it (its -fPIC after the executables'
# -fPIE): GCC keeps one of the two, and a precompiled header only serves a
# source of the same one. ccache hashes the precompiled header
# and is told to accept one (sloppiness, in the launcher).
# -DSUITE_TEST_PCH=OFF compiles the test sources without it.
option(SUITE_TEST_PCH "Precompiled GoogleTest headers for the test executables" ON)
# GoogleTest and GoogleMock, and the standard headers that test sources
# include most besides them (a header here is in every test source: a test
# that compiles only thanks to one of them still has to include it).
set(SUITE_TEST_PCH_HEADERS <gtest/gtest.h> <gmock/gmock.h>
  <algorithm> <chrono> <cmath> <cstdio> <cstdlib> <cstring> <filesystem> <fstream>
  <functional> <map> <memory> <numbers> <random> <set> <sstream> <string> <thread> <vector>)

# The programs whose precompiled headers the test executables reuse: one
# compiled with the test sources' flags (suite_test_flags), one with the
# tree's flags for suite_test(... OPTIMIZED). Made at the top, before any
# folder, so that only the tree's own flags reach them, as they reach every
# test executable.
function(suite_test_pch_providers)
  if(NOT SUITE_TESTS OR NOT SUITE_TEST_PCH)
    return()
  endif()
  set(main ${PROJECT_BINARY_DIR}/pch/TestPchMain.cpp)
  if(NOT EXISTS ${main})
    file(WRITE ${main} "int main() { return 0; }\n")
  endif()
  foreach(kind plain optimized)
    set(t suite_test_pch_${kind})
    add_executable(${t} ${main})
    set_target_properties(${t} PROPERTIES UNITY_BUILD OFF EXCLUDE_FROM_ALL ON
      RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/pch)
    target_link_libraries(${t} PRIVATE GTest::gtest GTest::gmock Threads::Threads)
    if(kind STREQUAL "plain")
      suite_test_flags(${t})
    else()
      suite_test_optimized_flags(${t})
    endif()
    target_compile_options(${t} PRIVATE -fPIC)
    target_precompile_headers(${t} PRIVATE ${SUITE_TEST_PCH_HEADERS})
  endforeach()
endfunction()

# suite_test_pch(target): the test executable `target` reuses the
# precompiled header of its flag set. suite_test calls it; a test program
# made otherwise may call it after suite_test_flags.
function(suite_test_pch target)
  if(NOT SUITE_TESTS OR NOT SUITE_TEST_PCH)
    return()
  endif()
  target_compile_options(${target} PRIVATE -fPIC)
  # GCC takes the source for a header once a precompiled header is included
  # ahead of it, and warns of every fixture in an anonymous namespace.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  get_target_property(optimized ${target} SUITE_OPTIMIZED)
  if(optimized)
    target_precompile_headers(${target} REUSE_FROM suite_test_pch_optimized)
  else()
    target_precompile_headers(${target} REUSE_FROM suite_test_pch_plain)
  endif()
endfunction()

# Precompiled headers of the product's targets that are compiled a source at
# a time (the archives a .so embeds, which unity batches cannot reach, see
# above, and the sources of a batched target that clash with every batch):
# most of such a source's compile time is parsing the standard library's
# headers (lib/geometry's sources spend some three quarters of theirs
# there) and, in the platform's window layer, Qt's (a control source of
# platform/win: 69 % parsing). A batch parses its headers once already, and
# one precompiled for it made the batched targets slower, not faster. Each
# target with SUITE_PCH_MIN_SOURCES sources or more compiled alone
# precompiles the headers below once,
# with its own flags, for every C++ source of it; a target that links Qt
# Widgets takes Qt's too. A header of the set is in every source of such a
# target: a source must still include what it uses (-DSUITE_PRODUCT_PCH=OFF
# builds without, and shows a missing include). The launcher gives ccache
# the sloppiness a precompiled header needs.
option(SUITE_PRODUCT_PCH "Precompiled headers for the product targets compiled a source at a time" ON)
set(SUITE_PCH_MIN_SOURCES 10 CACHE STRING "Sources a target needs for its own precompiled header")
set(SUITE_PRODUCT_PCH_HEADERS
  <algorithm> <array> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem> <functional> <map>
  <memory> <set> <string> <string_view> <unordered_map> <utility> <vector>)
set(SUITE_PRODUCT_PCH_QT_HEADERS
  <QApplication> <QComboBox> <QFontMetrics> <QImage> <QKeyEvent> <QLabel> <QLineEdit> <QMenu>
  <QMouseEvent> <QPainter> <QPixmap> <QPushButton> <QScrollBar> <QStyle> <QTimer> <QWidget>)
function(suite_product_pch)
  if(NOT SUITE_PRODUCT_PCH)
    return()
  endif()
  _suite_all_targets(${PROJECT_SOURCE_DIR} targets)
  set(count 0)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    get_target_property(imported ${t} IMPORTED)
    get_target_property(unity ${t} UNITY_BUILD)
    get_target_property(carrier ${t} SUITE_TEST_CARRIER)
    get_target_property(own ${t} PRECOMPILE_HEADERS)
    get_target_property(reused ${t} PRECOMPILE_HEADERS_REUSE_FROM)
    if(NOT type MATCHES "^(STATIC|OBJECT|SHARED|MODULE)_LIBRARY$|^EXECUTABLE$" OR imported OR carrier OR own OR reused)
      continue()
    endif()
    # The sources compiled alone: all of an unbatched target's, those of a
    # batched one that clash with every batch (a batch parses its headers
    # once already: a header precompiled for it saves nothing).
    get_target_property(sources ${t} SOURCES)
    get_target_property(dir ${t} SOURCE_DIR)
    set(n 0)
    foreach(s IN LISTS sources)
      if(s MATCHES "\\.(cpp|cc|cxx)$" AND NOT s MATCHES "^\\$<")
        set(group "")
        if(unity)
          get_filename_component(path ${s} ABSOLUTE BASE_DIR ${dir})
          get_source_file_property(group ${path} DIRECTORY ${dir} UNITY_GROUP)
        endif()
        if(NOT group)
          math(EXPR n "${n} + 1")
        endif()
      endif()
    endforeach()
    if(n LESS SUITE_PCH_MIN_SOURCES)
      continue()
    endif()
    set(headers ${SUITE_PRODUCT_PCH_HEADERS})
    get_target_property(links ${t} LINK_LIBRARIES)
    if("Qt6::Widgets" IN_LIST links)
      list(APPEND headers ${SUITE_PRODUCT_PCH_QT_HEADERS})
    endif()
    set(cxx "")
    foreach(h IN LISTS headers)
      list(APPEND cxx "$<$<COMPILE_LANGUAGE:CXX>:${h}>")
    endforeach()
    target_precompile_headers(${t} PRIVATE ${cxx})
    math(EXPR count "${count} + 1")
  endforeach()
  message(STATUS "Precompiled headers: ${count} product targets compiled a source at a time")
endfunction()
