# The channels, as CMakePresets.json declares them in its top-level
# "vendor": {"duplicates_simple": {"channels": [...]}}, each the folder
# packaging/channels/NAME of what writes its manifest (manifest.cmake), its
# check (check.cmake or check.sh), the faults that CI plants into its
# manifest (faults.txt), its name for users and its manifests' names
# (channel.cmake) and the tools that it needs (tools.txt).
# channels_list(SOURCE OUT) sets OUT to the declared channels, refusing a
# declared one without its folder and a folder that is not declared.
# channel_facts(SOURCE NAME) sets channel_display, channel_names (a pattern
# of its manifests' names), channel_tools (VARIABLE:PROGRAM:PACKAGE:USE,
# USE "shapes" where its output goes into the manifest, else "runs") and
# channel_check, the check's path.
# Run as a script, it prints each declared channel and its name for users,
# one a line: cmake -P packaging/channels/list.cmake

# Whoever includes it, its functions keep the policies they are written for.
cmake_policy(VERSION 3.25)

function(channels_list source out)
  file(READ ${source}/CMakePresets.json presets)
  string(JSON declared ERROR_VARIABLE error GET "${presets}" vendor duplicates_simple channels)
  if(error)
    message(FATAL_ERROR "CMakePresets.json declares no channels (vendor, duplicates_simple, channels): ${error}")
  endif()
  string(JSON count LENGTH "${declared}")
  set(channels)
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON channel GET "${declared}" ${i})
      if(NOT IS_DIRECTORY ${source}/packaging/channels/${channel})
        message(FATAL_ERROR "CMakePresets.json declares the channel ${channel}, which has no folder packaging/channels/${channel}")
      endif()
      list(APPEND channels ${channel})
    endforeach()
  endif()
  file(GLOB folders LIST_DIRECTORIES true RELATIVE ${source}/packaging/channels ${source}/packaging/channels/*)
  foreach(folder IN LISTS folders)
    if(IS_DIRECTORY ${source}/packaging/channels/${folder} AND NOT folder IN_LIST channels)
      message(FATAL_ERROR "packaging/channels/${folder} is the folder of a channel that CMakePresets.json does not declare")
    endif()
  endforeach()
  set(${out} ${channels} PARENT_SCOPE)
endfunction()

macro(channel_facts source channel)
  set(channel_dir ${source}/packaging/channels/${channel})
  unset(channel_display)
  unset(channel_names)
  include(${channel_dir}/channel.cmake)
  file(STRINGS ${channel_dir}/tools.txt channel_tools REGEX "^[A-Z_][A-Z0-9_]* ")
  list(TRANSFORM channel_tools REPLACE " +" ":")
  set(channel_check ${channel_dir}/check.cmake)
  if(NOT EXISTS ${channel_check})
    set(channel_check ${channel_dir}/check.sh)
  endif()
endmacro()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  get_filename_component(list_source ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
  channels_list(${list_source} list_channels)
  foreach(list_channel IN LISTS list_channels)
    channel_facts(${list_source} ${list_channel})
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${list_channel} ${channel_display}")
  endforeach()
endif()
