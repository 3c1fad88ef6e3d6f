# Run by cpack once it has installed the .zip's files, before it packs them
# and before windows/msi.cmake makes the .msi of the same files: every
# Windows program among them signed (authenticode.cmake).

if(NOT CPACK_GENERATOR STREQUAL "ZIP")
  return()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/authenticode.cmake)
file(GLOB_RECURSE programs ${CPACK_TEMPORARY_DIRECTORY}/*.exe)
foreach(program IN LISTS programs)
  authenticode(${program})
endforeach()
