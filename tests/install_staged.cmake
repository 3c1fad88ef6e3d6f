# Installs the build into a staging prefix for the installed program's
# cases, and leaves the build tree's install manifests, the record of the
# user's own install, as they were.
# cmake -D BUILD=... -D CONFIG=... -D PREFIX=... -P install_staged.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../packaging/manifests.cmake)
set(kept ${PREFIX}.manifests)
keep_manifests(${BUILD} ${kept})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --config ${CONFIG} --prefix ${PREFIX}
  RESULT_VARIABLE failed)
restore_manifests(${BUILD} ${kept})
if(failed)
  message(FATAL_ERROR "cmake --install ${BUILD} failed")
endif()
