# Run by cpack after it has made each package: puts the install manifests of
# the build tree back as they were before cpack's own install wrote its own.
# Expects binary_dir and manifests_kept from the CPack project config, which
# sets them for every package but the source archive.

if(NOT DEFINED manifests_kept)
  return()
endif()
file(GLOB written LIST_DIRECTORIES false ${binary_dir}/install_manifest*.txt)
if(written)
  file(REMOVE ${written})
endif()
file(GLOB kept LIST_DIRECTORIES false ${manifests_kept}/install_manifest*.txt)
file(COPY ${kept} DESTINATION ${binary_dir})
