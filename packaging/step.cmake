# One step of the release, its whole output in a log of its own, told in one
# line when it ends:
#   cmake -D NAME=WHAT [-D DONE=WORDS] -D LOG=FILE [-D COUNTER=FILE -D TOTAL=N]
#     [-D VERBOSE=ON] -P packaging/step.cmake -- COMMAND [ARG...]
# says "[k/N] WHAT: WORDS, S s" (WORDS "done" by default, then the count of
# tests passed where the log has ctest's summary), k counted in COUNTER,
# which steps run at once share. On failure it says which step failed, its last lines and the log's
# path, writes FILE.failed, and fails. With VERBOSE the output streams as
# well as going to the log.

cmake_minimum_required(VERSION 3.25)
# The command: every argument after "--", which cmake leaves unread.
set(command)
set(at 0)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 1 ${last})
  if(at EQUAL 0 AND CMAKE_ARGV${i} STREQUAL "--")
    math(EXPR at "${i} + 1")
  endif()
endforeach()
if(at GREATER 0 AND NOT at GREATER last)
  foreach(i RANGE ${at} ${last})
    list(APPEND command "${CMAKE_ARGV${i}}")
  endforeach()
endif()
if(NOT DEFINED NAME OR NOT DEFINED LOG OR NOT command)
  message(FATAL_ERROR "usage: cmake -D NAME=WHAT -D LOG=FILE -P packaging/step.cmake -- COMMAND [ARG...]")
endif()
if(NOT DEFINED DONE)
  set(DONE done)
endif()

# The clock, which string(TIMESTAMP) would give as SOURCE_DATE_EPOCH.
macro(step_now out)
  execute_process(COMMAND date +%s OUTPUT_VARIABLE ${out} OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endmacro()

step_now(start)
file(REMOVE ${LOG} ${LOG}.failed)
if(VERBOSE)
  # The command's status, not tee's.
  execute_process(COMMAND ${command} COMMAND tee ${LOG} RESULTS_VARIABLE results)
  list(GET results 0 failed)
else()
  execute_process(COMMAND ${command} OUTPUT_FILE ${LOG} ERROR_FILE ${LOG} RESULT_VARIABLE failed)
endif()
step_now(end)
math(EXPR took "${end} - ${start}")

set(count)
if(DEFINED COUNTER)
  file(LOCK ${COUNTER}.lock GUARD PROCESS)
  set(done 0)
  if(EXISTS ${COUNTER})
    file(READ ${COUNTER} done)
  endif()
  math(EXPR done "${done} + 1")
  file(WRITE ${COUNTER} ${done})
  file(LOCK ${COUNTER}.lock RELEASE)
  set(count "[${done}/${TOTAL}] ")
endif()

if(failed)
  file(WRITE ${LOG}.failed "${failed}\n")
  file(STRINGS ${LOG} lines)
  list(LENGTH lines length)
  set(from 0)
  if(length GREATER 30)
    math(EXPR from "${length} - 30")
  endif()
  list(SUBLIST lines ${from} -1 lines)
  list(JOIN lines "\n" lines)
  message(NOTICE "${count}${NAME}: failed after ${took} s; the last lines of ${LOG}:\n${lines}")
  message(FATAL_ERROR "${NAME}: failed; its whole output is ${LOG}")
endif()
set(tests)
file(STRINGS ${LOG} summaries REGEX "^100% tests passed, 0 tests failed out of [0-9]+$")
set(passed 0)
foreach(line IN LISTS summaries)
  string(REGEX REPLACE ".* " "" n "${line}")
  math(EXPR passed "${passed} + ${n}")
endforeach()
if(summaries)
  set(tests ", ${passed} tests passed")
endif()
message(STATUS "${count}${NAME}: ${DONE}${tests}, ${took} s")
