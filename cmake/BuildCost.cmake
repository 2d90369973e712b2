# What makes the build cheaper without changing what it builds: a cold
# build on CI's two cores has to stay well inside its time (figures in
# docs/ARCHITECTURE.md, "Build trees and CI").

# Unity builds: a target's sources are compiled in batches, one translation
# unit per batch, so the headers they share (the standard library, Qt,
# GoogleTest) are parsed and instantiated once a batch instead of once a
# file. Sources of one batch share a translation unit, so file-local names
# (static functions, anonymous namespaces, macros, using-directives) of two
# sources of one target can clash there. The folders in SUITE_UNITY_FOLDERS
# (below; every target under them) are known to build that way; a folder
# joins the list once it builds with -DSUITE_UNITY=ALL in the sanitizer,
# release and fuzz trees. A clash that a new source brings is mended by a
# distinct name, or the source opts out:
#   set_source_files_properties(a.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# or its target does (set_target_properties(t PROPERTIES UNITY_BUILD OFF),
# after the target is made). SUITE_UNITY: ON (the listed folders), ALL
# (every target, to find the clashes of the rest), OFF (every source alone,
# to see a compile error without its batch).
set(SUITE_UNITY ON CACHE STRING "Unity builds: ON (the listed folders), ALL, OFF")
set(SUITE_UNITY_BATCH 8 CACHE STRING "Sources per unity batch")
# No folder is listed yet. A folder whose static libraries are linked into
# several shared objects must not join before each .so takes only what it
# uses: a batch is one object in the archive, so a .so that needs one of its
# sources takes the whole batch, and two .so files then both define the
# batch's globals (ASan's odr-violation on classCWnd in libQXFDGdiHelp.so and
# libFormDesignerBase.so when platform was batched) or a resource module
# takes code it was kept apart from.
set(SUITE_UNITY_FOLDERS
)
if(SUITE_UNITY STREQUAL "ALL")
  set(CMAKE_UNITY_BUILD ON)
endif()
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${SUITE_UNITY_BATCH})

# Called at the end of the top folder, when every target is known. A target
# that opted out itself keeps its choice.
function(suite_unity_targets)
  if(NOT SUITE_UNITY OR SUITE_UNITY STREQUAL "ALL")
    return()
  endif()
  foreach(folder IN LISTS SUITE_UNITY_FOLDERS)
    _suite_unity_folder(${PROJECT_SOURCE_DIR}/${folder})
  endforeach()
endfunction()

function(_suite_unity_folder dir)
  if(NOT EXISTS ${dir}/CMakeLists.txt)
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    get_target_property(unity ${t} UNITY_BUILD)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
       AND NOT unity STREQUAL "OFF")
      set_target_properties(${t} PROPERTIES UNITY_BUILD ON)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _suite_unity_folder(${sub})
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
