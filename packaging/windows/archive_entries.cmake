# Run by cpack after each package. On Windows, CPack's libarchive takes the
# mode of each entry of a .zip or .tar.gz from the file's attributes (0777
# for a directory or a program, 0666 for another file) and gives a .tar.gz
# no owner's name; archive_entries, which the build makes, gives them the
# modes and owner of the same package packed elsewhere. It mends a .zip in
# place. A .tar.gz, whose headers gzip compresses, is packed again without
# compression from the same files by cmake -E tar, mended, and compressed
# by CMake as CPack compresses it, the gzip header without a time under
# the SOURCE_DATE_EPOCH that cpack_config.cmake sets. Windows keeps no mode
# that marks a program: those of the source archive are the ones that
# CPACK_SOURCE_PROGRAMS names (stage_source.cmake).

if(NOT CMAKE_HOST_WIN32 OR NOT CPACK_GENERATOR MATCHES "^(ZIP|TGZ)$")
  return()
endif()
if(NOT EXISTS "${CPACK_ENTRIES_TOOL}")
  message(FATAL_ERROR "No ${CPACK_ENTRIES_TOOL}, which gives the archive's entries their modes: build the project first")
endif()

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(failed)
    message(FATAL_ERROR "${what} failed:\n${log}")
  endif()
endfunction()

get_filename_component(top ${CPACK_TEMPORARY_DIRECTORY} NAME)
get_filename_component(parent ${CPACK_TEMPORARY_DIRECTORY} DIRECTORY)
set(programs ${CPACK_SOURCE_PROGRAMS})
list(TRANSFORM programs PREPEND ${top}/)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(CPACK_GENERATOR STREQUAL "ZIP")
    run("archive_entries on ${package}" ${CPACK_ENTRIES_TOOL} ${package})
    continue()
  endif()
  # The package's top folder holds no entry of its own, as in CPack's; the
  # order of the entries is Windows' own.
  file(GLOB entries LIST_DIRECTORIES true RELATIVE ${parent} ${CPACK_TEMPORARY_DIRECTORY}/*)
  list(SORT entries CASE INSENSITIVE)
  set(tar ${CPACK_TOPLEVEL_DIRECTORY}/entries.tar)
  file(REMOVE ${tar})
  run("cmake -E tar" ${CMAKE_COMMAND} -E chdir ${parent} ${CMAKE_COMMAND} -E tar cf ${tar} --format=paxr -- ${entries})
  run("archive_entries on ${tar}" ${CPACK_ENTRIES_TOOL} ${tar} ${programs})
  file(REMOVE ${package})
  file(ARCHIVE_CREATE OUTPUT ${package} PATHS ${tar} FORMAT raw COMPRESSION GZip)
  file(REMOVE ${tar})
endforeach()
