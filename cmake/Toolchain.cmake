# Workarounds for faults of the compilers the suite is built with, each
# applied only where a probe shows the fault (or, where the probe cannot run,
# for every version of that compiler), each with a test that runs the probe
# as built with the tree's own flags (label `release_road`, so that `make
# test` runs it on the release tree as well).

# GCC's interprocedural mod/ref analysis (-fipa-modref, on from -O1):
# g++ 12.2 (Debian 12) lets a field read after a member function call see
# the value from before the call (cmake/probes/IpaModref.cpp). The nesting
# engine's boundary tracer has this shape: built that way every piece of a
# trace lands on vertex 0, the leftover fill places nothing and region
# subtraction cuts wrongly. Which GCC release mended it is not known here,
# so a probe decides, built with the tree's own optimisation and sanitizer
# flags: it shows the fault in the release build; the sanitizer build
# compiles it right (its instrumentation keeps the store), so that tree
# keeps its flags (and its compiled objects). Where the probe cannot run,
# every GCC build gets the flag. The test toolchain_ipa_modref fails on a
# build that shows the fault without the flag.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
  set(probe_flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}}")
  if(SUITE_SANITIZE)
    string(APPEND probe_flags " -fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer")
  endif()
  file(MD5 ${PROJECT_SOURCE_DIR}/cmake/probes/IpaModref.cpp probe_md5)
  set(probe_key "${CMAKE_CXX_COMPILER_VERSION}|${probe_flags}|${probe_md5}")
  if(CMAKE_CROSSCOMPILING)
    set(SUITE_IPA_MODREF_FAULT TRUE)
  elseif(NOT SUITE_IPA_MODREF_PROBED STREQUAL probe_key)
    separate_arguments(probe_options UNIX_COMMAND "${probe_flags}")
    try_run(run_result compile_result ${PROJECT_BINARY_DIR}/probes/ipa-modref
      ${PROJECT_SOURCE_DIR}/cmake/probes/IpaModref.cpp
      CMAKE_FLAGS "-DCMAKE_CXX_FLAGS=" "-DCMAKE_CXX_FLAGS_${build_type}="
      COMPILE_DEFINITIONS ${probe_options} LINK_OPTIONS ${probe_options}
      RUN_OUTPUT_VARIABLE probe_output)
    if(NOT compile_result OR NOT run_result EQUAL 0)
      set(fault TRUE)
    else()
      set(fault FALSE)
    endif()
    set(SUITE_IPA_MODREF_FAULT ${fault} CACHE INTERNAL "GCC miscompiles cmake/probes/IpaModref.cpp")
    set(SUITE_IPA_MODREF_PROBED "${probe_key}" CACHE INTERNAL "")
    message(STATUS "GCC ${CMAKE_CXX_COMPILER_VERSION} mod/ref fault with \"${probe_flags}\": ${fault}")
  endif()
  if(SUITE_IPA_MODREF_FAULT)
    add_compile_options($<$<COMPILE_LANG_AND_ID:CXX,GNU>:-fno-ipa-modref> $<$<COMPILE_LANG_AND_ID:C,GNU>:-fno-ipa-modref>)
  endif()
endif()

function(suite_toolchain_tests)
  if(NOT SUITE_TESTS)
    return()
  endif()
  # Built like any object of the tree: no flags of its own.
  add_executable(toolchain_ipa_modref_probe ${PROJECT_SOURCE_DIR}/cmake/probes/IpaModref.cpp)
  _suite_on_demand(toolchain_ipa_modref_probe)
  add_test(NAME toolchain_ipa_modref COMMAND toolchain_ipa_modref_probe)
  suite_road(RELEASE toolchain_ipa_modref NEEDS toolchain_ipa_modref_probe)
endfunction()
