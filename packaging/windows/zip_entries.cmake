# Run by cpack after each package. On Windows, CPack's libarchive takes the
# mode of each entry of the .zip from the file's attributes (0777 for a
# directory or a program, 0666 for another file); zip_entries, which the
# build makes, gives them the modes and owner of a .zip packed elsewhere.

if(NOT CMAKE_HOST_WIN32 OR NOT CPACK_GENERATOR STREQUAL "ZIP")
  return()
endif()
if(NOT EXISTS "${CPACK_ZIP_ENTRIES}")
  message(FATAL_ERROR "No ${CPACK_ZIP_ENTRIES}, which gives the .zip's entries their modes: build the project first")
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  execute_process(COMMAND ${CPACK_ZIP_ENTRIES} ${package} RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(failed)
    message(FATAL_ERROR "zip_entries failed on ${package}:\n${log}")
  endif()
endforeach()
