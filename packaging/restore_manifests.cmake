# Run by cpack after it has made each package: puts the build tree's install
# manifests back as they were before cpack's own install. Expects
# binary_dir and manifests_kept from the CPack project config, which sets
# them for every package but the source archive.

if(NOT DEFINED manifests_kept)
  return()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/manifests.cmake)
restore_manifests(${binary_dir} ${manifests_kept})
