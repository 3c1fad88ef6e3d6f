# The end of a release, once its files are in a directory: the one tail of
# the release command and of the publish step.
# finish_tools() refuses, before anything is touched, a machine that lacks
# a tool of the manifests or their checks, as each declared channel's
# tools.txt names them (packaging/channels/list.cmake).
# finish_release(DIR FILE...): with URL, the manifests of the declared
# channels made over the files (channels.cmake); DIR must then
# hold exactly the FILEs and the manifests; SHA256SUMS over them as
# sha256sum writes it, for sha256sum -c, signed with SIGN (sign.cmake's
# signing_sums); and each channel's manifest checked against the files by
# a check of its own. Reads source, version, URL, finish_what, who stops
# in its messages, finish_logs (finish_run) and finish_started, the time
# that its last line counts from.

# With finish_logs, a directory, each step is told in one line and its
# output kept there (step.cmake); else its output streams.
function(finish_run what)
  if(DEFINED finish_logs)
    string(REGEX REPLACE "[^A-Za-z0-9]+" "-" log "${what}")
    execute_process(COMMAND ${CMAKE_COMMAND} -D "NAME=${what}" -D LOG=${finish_logs}/${log}.log -D VERBOSE=${VERBOSE}
        -P ${source}/packaging/step.cmake -- ${ARGN}
      WORKING_DIRECTORY ${source} RESULT_VARIABLE failed)
  else()
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${source} RESULT_VARIABLE failed)
  endif()
  if(failed)
    message(FATAL_ERROR "${finish_what} stopped: ${what} failed")
  endif()
endfunction()

macro(finish_tools)
  include(${source}/packaging/channels/list.cmake)
  channels_list(${source} finish_channels)
  foreach(finish_channel IN LISTS finish_channels)
    channel_facts(${source} ${finish_channel})
    foreach(need IN LISTS channel_tools)
      string(REPLACE ":" ";" need "${need}")
      list(GET need 0 tool)
      list(GET need 1 program)
      list(GET need 2 package)
      find_program(${tool} ${program})
      if(NOT package STREQUAL program)
        string(APPEND program " (${package})")
      endif()
      if(NOT ${tool})
        message(FATAL_ERROR "The check of ${channel_title}'s manifest needs ${program}")
      endif()
    endforeach()
  endforeach()
endmacro()

# The channels' names in messages: "A, B and C".
function(finish_titles out)
  include(${source}/packaging/channels/list.cmake)
  channels_list(${source} channels)
  set(titles)
  foreach(channel IN LISTS channels)
    channel_facts(${source} ${channel})
    list(APPEND titles "${channel_title}")
  endforeach()
  list(POP_BACK titles last)
  list(JOIN titles ", " titles)
  if(titles)
    set(last "${titles} and ${last}")
  endif()
  set(${out} "${last}" PARENT_SCOPE)
endfunction()

function(finish_release out)
  set(want ${ARGN})
  set(manifests)
  finish_titles(titles)
  if(DEFINED URL)
    message(STATUS "Release ${version}: the manifests of ${titles}, for ${URL}")
    finish_run("the manifests" ${CMAKE_COMMAND} -D DIR=${out} -D URL=${URL}
      -P ${source}/packaging/channels.cmake)
    file(GLOB written LIST_DIRECTORIES false RELATIVE ${out} ${out}/*)
    foreach(name IN LISTS written)
      if(name MATCHES "${manifest_names}")
        list(APPEND manifests ${name})
      endif()
    endforeach()
    list(APPEND want ${manifests})
  else()
    message(STATUS "Release ${version}: no URL given, so no manifests for ${titles}")
  endif()

  list(SORT want)
  file(GLOB files LIST_DIRECTORIES false RELATIVE ${out} ${out}/*)
  list(SORT files)
  if(NOT files STREQUAL want)
    list(JOIN files "\n  " got)
    list(JOIN want "\n  " should)
    message(FATAL_ERROR "${out} holds\n  ${got}\nand should hold\n  ${should}")
  endif()

  set(sums)
  foreach(file IN LISTS files)
    file(SHA256 ${out}/${file} sum)
    string(APPEND sums "${sum}  ${file}\n")
  endforeach()
  file(WRITE ${out}/SHA256SUMS "${sums}")
  signing_sums(${out})

  if(manifests)
    include(${source}/packaging/channels/list.cmake)
    channels_list(${source} channels)
    foreach(channel IN LISTS channels)
      channel_facts(${source} ${channel})
      # The tools as finish_tools found them.
      set(tools)
      foreach(tool IN LISTS channel_tools)
        string(REGEX REPLACE ":.*" "" tool "${tool}")
        list(APPEND tools -D ${tool}=${${tool}})
      endforeach()
      string(REGEX REPLACE "^the " "" what "${channel_title}")
      finish_run("the ${what} check" ${CMAKE_COMMAND} -D CHANNEL=${channel} -D DIR=${out} -D URL=${URL}
        -D VERSION=${version} ${tools} -P ${source}/packaging/channels/run_check.cmake)
    endforeach()
  endif()
  list(LENGTH files count)
  set(took)
  if(DEFINED finish_started)
    execute_process(COMMAND date +%s OUTPUT_VARIABLE now OUTPUT_STRIP_TRAILING_WHITESPACE)
    math(EXPR took "${now} - ${finish_started}")
    set(took ", made in ${took} s")
  endif()
  message(STATUS "Release ${version}: ${out} holds ${count} files and SHA256SUMS${took}")
endfunction()
