# Prints, one a line, the Debian packages that the homes' compilers and
# emulators need, as CMakePresets.json names them, for .ci/install:
#   cmake -P packaging/home_packages.cmake
cmake_minimum_required(VERSION 3.25)
get_filename_component(source ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
include("${CMAKE_CURRENT_LIST_DIR}/homes.cmake")
homes(${source})
list(JOIN home_packages "\n" lines)
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${lines}")
