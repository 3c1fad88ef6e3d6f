# A build tree's install manifests, install_manifest*.txt, are the record of
# the user's own cmake --install; cpack's install and the tests' install
# write over them. keep_manifests(BUILD KEPT) copies them into KEPT, and
# restore_manifests(BUILD KEPT) puts them back as they were, removing those
# written since.

function(keep_manifests build kept)
  file(REMOVE_RECURSE ${kept})
  file(MAKE_DIRECTORY ${kept})
  file(GLOB manifests LIST_DIRECTORIES false ${build}/install_manifest*.txt)
  if(manifests)
    file(COPY ${manifests} DESTINATION ${kept})
  endif()
endfunction()

function(restore_manifests build kept)
  file(GLOB written LIST_DIRECTORIES false ${build}/install_manifest*.txt)
  if(written)
    file(REMOVE ${written})
  endif()
  file(GLOB manifests LIST_DIRECTORIES false ${kept}/install_manifest*.txt)
  if(manifests)
    file(COPY ${manifests} DESTINATION ${build})
  endif()
endfunction()
