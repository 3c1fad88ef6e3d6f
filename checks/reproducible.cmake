# Builds, installs and packages the program twice from scratch, in directories
# of different names and depths and at different times, with the source
# archive too, and checks that both give the same bytes.
# cmake -D SOURCE=... -D WORK=... -D CONFIG=... -D GENERATOR=... [-D PLATFORM=...]
#       -D SETTINGS=... -D PROGRAM=... [-D BUILT=...] -P reproducible.cmake
# SETTINGS is an initial cache with the tools of the tree being checked;
# BUILT lists more files of the build tree to compare, relative to it.

# What the build does without a time given from outside.
unset(ENV{SOURCE_DATE_EPOCH})
file(REMOVE_RECURSE ${WORK})
set(trees ${WORK}/a ${WORK}/second/build-tree)
set(configure -G ${GENERATOR} -C ${SETTINGS} -DCMAKE_BUILD_TYPE=${CONFIG} -DBUILD_TESTING=OFF)
if(PLATFORM)
  list(APPEND configure -A ${PLATFORM})
endif()

foreach(tree IN LISTS trees)
  if(NOT tree STREQUAL "${WORK}/a")
    execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1)
  endif()
  foreach(step
      "${CMAKE_COMMAND};-S;${SOURCE};-B;${tree};${configure}"
      "${CMAKE_COMMAND};--build;${tree};--config;${CONFIG}"
      "${CMAKE_COMMAND};--install;${tree};--config;${CONFIG};--prefix;${tree}/stage"
      "${CMAKE_CPACK_COMMAND};--config;${tree}/CPackConfig.cmake;-C;${CONFIG};-B;${tree}/packages"
      "${CMAKE_CPACK_COMMAND};--config;${tree}/CPackSourceConfig.cmake;-B;${tree}/packages")
    execute_process(COMMAND ${step} RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
    if(failed)
      message(FATAL_ERROR "${step} failed:\n${log}")
    endif()
  endforeach()
endforeach()

list(GET trees 0 one)
list(GET trees 1 two)
file(GLOB packages LIST_DIRECTORIES false RELATIVE ${one} ${one}/packages/*)
if(NOT packages)
  message(FATAL_ERROR "CPack made no package in ${one}/packages")
endif()
set(differ)
foreach(file IN ITEMS stage/bin/${PROGRAM} LISTS BUILT packages)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${one}/${file} ${two}/${file}
    RESULT_VARIABLE different)
  if(different)
    list(APPEND differ ${file})
  else()
    message("${file}: the same")
  endif()
endforeach()
if(differ)
  message(FATAL_ERROR "Not the same from ${one} and ${two}: ${differ}")
endif()
