# Runs a channel's check of its manifests in DIR against the files there:
#   cmake -D CHANNEL=NAME -D DIR=... -D URL=BASE -D VERSION=... -P packaging/channels/run_check.cmake
# A check.cmake is given DIR, URL, VERSION, the project's facts that a
# manifest names (PROJECT_NAME, the program's; PROJECT_PACKAGE, the
# packages'; PROJECT_LICENCE) and each of the channel's tools (tools.txt) as
# -D VARIABLE=VALUE; a check.sh the facts and its tools as variables of its
# environment and DIR BASE VERSION as its arguments. A tool that VARIABLE
# names already is taken as it is.

cmake_minimum_required(VERSION 3.25)
get_filename_component(source ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
include(${CMAKE_CURRENT_LIST_DIR}/list.cmake)
include(${source}/packaging/facts.cmake)
project_facts(${source})
channels_list(${source} channels)
if(NOT CHANNEL IN_LIST channels)
  message(FATAL_ERROR "${CHANNEL} is not a channel that CMakePresets.json declares: ${channels}")
endif()
channel_facts(${source} ${CHANNEL})
set(given PROJECT_NAME=${project_name} PROJECT_PACKAGE=${package} PROJECT_LICENCE=${licence})
foreach(tool IN LISTS channel_tools)
  string(REPLACE ":" ";" tool "${tool}")
  list(GET tool 0 variable)
  list(GET tool 1 program)
  if(NOT ${variable})
    find_program(${variable} ${program})
  endif()
  if(NOT ${variable})
    message(FATAL_ERROR "The check of ${channel_title}'s manifest needs ${program}")
  endif()
  list(APPEND given ${variable}=${${variable}})
endforeach()
if(channel_check MATCHES "\\.cmake$")
  list(TRANSFORM given PREPEND "-D")
  execute_process(COMMAND ${CMAKE_COMMAND} -D DIR=${DIR} -D URL=${URL} -D VERSION=${VERSION} ${given}
    -P ${channel_check} RESULT_VARIABLE failed)
else()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${given} bash ${channel_check} ${DIR} ${URL} ${VERSION}
    RESULT_VARIABLE failed)
endif()
if(failed)
  message(FATAL_ERROR "The check of ${channel_title}'s manifest failed")
endif()
