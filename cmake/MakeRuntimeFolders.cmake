# cmake -DLIST=RuntimeFolders.cmake -P MakeRuntimeFolders.cmake
# Makes the tests' runtime folders, private to the user as a runtime folder
# must be.
include(${LIST})
foreach(f IN LISTS folders)
  file(MAKE_DIRECTORY ${f})
  file(CHMOD ${f} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endforeach()
if(folders)
  list(GET folders 0 first)
  get_filename_component(base ${first} DIRECTORY)
  file(CHMOD ${base} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endif()
