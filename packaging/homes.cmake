# The homes, read from CMakePresets.json in SOURCE: homes(SOURCE) sets
# homes to the configure presets that inherit the hidden preset "home",
# directly or through hidden presets, in the order the file lists them,
# and packed to those of them that the release packs, all but those whose
# preset says "vendor": {"duplicates_simple": {"packed": false}}.
# A macro, as descends() below reads the presets' variables.
# homes_jobs() refuses a JOBS that is no count, or sets it: as many homes
# at once as the cores and the memory allow, a GiB each, or one with
# VERBOSE. homes_at_once(WHAT DONE LOGS HOME... -- COMMAND...) runs COMMAND
# for each HOME, JOBS at once, "{}" in it standing for the home, from
# the top of the source; each told in one line as HOME: DONE, its output in
# LOGS/HOME.log (step.cmake). It starts no home once one has failed, and
# then stops, WHAT naming those that failed.

macro(homes source)
  file(READ ${source}/CMakePresets.json presets)
  string(JSON count LENGTH "${presets}" configurePresets)
  math(EXPR last "${count} - 1")
  # First every preset's parents, then each preset that is not hidden and
  # inherits "home" itself or through hidden presets, in whatever order the
  # file lists them; a preset built on a home, such as a lint of it, is none.
  set(names)
  foreach(i RANGE ${last})
    string(JSON preset GET "${presets}" configurePresets ${i})
    string(JSON name GET "${preset}" name)
    list(APPEND names ${name})
    set(preset_${name} "${preset}")
    string(JSON hidden_${name} ERROR_VARIABLE none GET "${preset}" hidden)
    set(parents_${name})
    string(JSON inherits ERROR_VARIABLE none GET "${preset}" inherits)
    if(none)
    elseif(inherits MATCHES "^\\[")
      string(JSON n LENGTH "${inherits}")
      math(EXPR n "${n} - 1")
      foreach(j RANGE ${n})
        string(JSON parent GET "${inherits}" ${j})
        list(APPEND parents_${name} ${parent})
      endforeach()
    else()
      set(parents_${name} ${inherits})
    endif()
  endforeach()
  function(descends name out)
    set(found OFF)
    foreach(parent IN LISTS parents_${name})
      if(parent STREQUAL "home")
        set(found ON)
      elseif(hidden_${parent})
        descends(${parent} up)
        if(up)
          set(found ON)
        endif()
      endif()
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
  endfunction()
  set(homes)
  set(packed)
  foreach(name IN LISTS names)
    descends(${name} is_home)
    if(is_home AND NOT hidden_${name})
      list(APPEND homes ${name})
      string(JSON pack ERROR_VARIABLE none GET "${preset_${name}}" vendor duplicates_simple packed)
      if(none OR pack)
        list(APPEND packed ${name})
      endif()
    endif()
  endforeach()
  if(NOT packed)
    message(FATAL_ERROR "${source}/CMakePresets.json has no home to pack")
  endif()
endmacro()

macro(homes_jobs)
  if(DEFINED JOBS AND NOT JOBS MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "JOBS must be a whole number of homes at once, 1 or more: ${JOBS}")
  elseif(NOT DEFINED JOBS AND VERBOSE)
    set(JOBS 1)
  elseif(NOT DEFINED JOBS)
    # The cores this process may run on, as nproc counts them, else the
    # machine's.
    execute_process(COMMAND nproc OUTPUT_VARIABLE homes_cores OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT homes_cores MATCHES "^[1-9][0-9]*$")
      cmake_host_system_information(RESULT homes_cores QUERY NUMBER_OF_LOGICAL_CORES)
    endif()
    cmake_host_system_information(RESULT homes_memory QUERY TOTAL_PHYSICAL_MEMORY)
    math(EXPR JOBS "${homes_memory} / 1024")
    if(homes_cores LESS JOBS)
      set(JOBS ${homes_cores})
    endif()
    if(JOBS LESS 1)
      set(JOBS 1)
    endif()
  endif()
  if(NOT VERBOSE)
    set(VERBOSE OFF)
  endif()
endmacro()

function(homes_at_once what done logs)
  list(FIND ARGN -- at)
  list(SUBLIST ARGN 0 ${at} names)
  math(EXPR at "${at} + 1")
  list(SUBLIST ARGN ${at} -1 command)
  list(LENGTH names count)
  set(at_once ${JOBS})
  if(count LESS at_once)
    set(at_once ${count})
  endif()
  file(MAKE_DIRECTORY ${logs})
  file(REMOVE ${logs}/homes.count)
  list(JOIN names "\n" lines)
  file(WRITE ${logs}/homes.txt "${lines}\n")
  message(STATUS "${count} homes, ${at_once} at once, their output in ${logs}")
  # xargs starts no home once one has failed (status 255), and waits for
  # the others.
  execute_process(COMMAND xargs -P ${JOBS} -I{} sh -c "\"$0\" \"$@\" || exit 255"
      ${CMAKE_COMMAND} -D "NAME={}" -D "DONE=${done}" -D "LOG=${logs}/{}.log" -D COUNTER=${logs}/homes.count
      -D TOTAL=${count} -D VERBOSE=${VERBOSE} -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/step.cmake -- ${command}
    INPUT_FILE ${logs}/homes.txt WORKING_DIRECTORY ${source} RESULT_VARIABLE failed)
  if(failed)
    set(failing)
    foreach(home IN LISTS names)
      if(EXISTS ${logs}/${home}.log.failed)
        list(APPEND failing ${home})
      endif()
    endforeach()
    list(JOIN failing ", " failing)
    message(FATAL_ERROR "${what} stopped: the home ${failing} failed (${logs}/HOME.log)")
  endif()
endfunction()
