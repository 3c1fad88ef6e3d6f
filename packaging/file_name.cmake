# Prints the name of a release's file, as release_file_name() in facts.cmake
# gives it, for the shell: KIND and, but for the source archive, PLATFORM;
# VERSION in place of the project's, as a release of another names it.
# cmake -D KIND=... [-D PLATFORM=...] [-D VERSION=...] -P packaging/file_name.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/facts.cmake)
get_filename_component(source ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
project_facts(${source})
if(DEFINED VERSION)
  set(version ${VERSION})
endif()
release_file_name(file "${KIND}" "${PLATFORM}")
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${file}")
