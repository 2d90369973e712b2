# tessala_make_catalogue overwrote the file it was given and made a
# file named "--help". It writes only where -o tells it, and says so.
#   cmake -DTOOL=... -DWORK=... -P MakeCatalogueTool.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(run rc_var out_var err_var)
  execute_process(COMMAND "${TOOL}" ${ARGN} WORKING_DIRECTORY "${WORK}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${rc_var} "${rc}" PARENT_SCOPE)
  set(${out_var} "${out}" PARENT_SCOPE)
  set(${err_var} "${err}" PARENT_SCOPE)
endfunction()

# --help: the usage, no file.
run(rc out err --help)
if(NOT rc EQUAL 0 OR NOT out MATCHES "usage: tessala_make_catalogue")
  message(FATAL_ERROR "--help: rc ${rc}, out '${out}'")
endif()
if(EXISTS "${WORK}/--help")
  message(FATAL_ERROR "--help made a file")
endif()

# A file given as if it were input stays as it was.
file(WRITE "${WORK}/mine.bin" "keep these bytes")
run(rc out err mine.bin)
file(READ "${WORK}/mine.bin" kept)
if(rc EQUAL 0 OR NOT kept STREQUAL "keep these bytes" OR NOT err MATCHES "mine.bin")
  message(FATAL_ERROR "bare name: rc ${rc}, file now '${kept}', err '${err}'")
endif()

# Standard output, and -o with the same text and a word on where it went.
run(rc stdout_text err)
if(NOT rc EQUAL 0 OR stdout_text STREQUAL "")
  message(FATAL_ERROR "stdout: rc ${rc}")
endif()
run(rc out err -o database.shp)
file(READ "${WORK}/database.shp" written)
if(NOT rc EQUAL 0 OR NOT written STREQUAL stdout_text OR NOT err MATCHES "wrote [0-9]+ lines to database.shp")
  message(FATAL_ERROR "-o: rc ${rc}, err '${err}'")
endif()
if(NOT out STREQUAL "")
  message(FATAL_ERROR "-o also wrote to standard output")
endif()

# A folder as the output is refused and stays a folder.
file(MAKE_DIRECTORY "${WORK}/adir")
run(rc out err -o adir)
if(rc EQUAL 0 OR NOT IS_DIRECTORY "${WORK}/adir")
  message(FATAL_ERROR "-o folder: rc ${rc}, err '${err}'")
endif()
