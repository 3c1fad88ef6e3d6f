# Counts the instructions of a whole run of each program with callgrind, from
# the loader's first to the exit, and sets each beside its floor: a program
# of the same linkage that makes one write(2). Instruction counts repeat run
# after run, unlike times, and for every caller: each program runs as
# ./program in a directory of its own with an empty environment, which the
# loader and the C library's start-up would otherwise read. Fails when a
# program costs more than GOAL thousandths of its floor.
# cmake -D VALGRIND=... -D WORK=... -D GOAL=1050 -D "PAIRS=program;floor;..." -P benchmark.cmake

function(count program out)
  set(dir ${WORK}/run)
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  file(COPY_FILE ${program} ${dir}/program)
  execute_process(COMMAND env -i ${VALGRIND} --tool=callgrind --callgrind-out-file=callgrind.out ./program
    WORKING_DIRECTORY ${dir} OUTPUT_QUIET ERROR_VARIABLE log RESULT_VARIABLE failed)
  if(NOT failed)
    file(STRINGS ${dir}/callgrind.out total REGEX "^summary: [0-9]+$")
  endif()
  if(failed OR NOT total)
    message(FATAL_ERROR "callgrind could not count ${program}:\n${log}")
  endif()
  string(REPLACE "summary: " "" total "${total}")
  set(${out} ${total} PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${WORK})
set(over)
while(PAIRS)
  list(POP_FRONT PAIRS program floor)
  count(${program} n)
  count(${floor} base)
  # The ratio to three places: CMake's arithmetic is integer.
  math(EXPR ratio "(${n} * 1000 + ${base} / 2) / ${base}")
  math(EXPR whole "${ratio} / 1000")
  math(EXPR part "1000 + ${ratio} % 1000")
  string(SUBSTRING ${part} 1 3 part)
  message("${program}: ${n} instructions, ${whole}.${part} times the floor's ${base}")
  if(ratio GREATER GOAL)
    list(APPEND over ${program})
  endif()
endwhile()
if(over)
  math(EXPR whole "${GOAL} / 1000")
  math(EXPR part "1000 + ${GOAL} % 1000")
  string(SUBSTRING ${part} 1 3 part)
  message(FATAL_ERROR "More than ${whole}.${part} times the floor: ${over}")
endif()
