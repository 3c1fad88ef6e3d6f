# What git says of the source tree, for the source archive, the packages'
# time and the release: checkout_state(GIT DIR) sets checkout to
#   top      DIR is the top of a git checkout;
#   nested   DIR lies inside a checkout whose top is checkout_top;
#   refused  git refuses the checkout, as it does one that another user owns;
#   none     DIR is in no checkout;
# and checkout_why to a line that says so, with the remedy git names.
# hidden_files(GIT DIR) sets hidden to a line for each tracked file whose
# edits git status does not show, as --skip-worktree and --assume-unchanged
# hide them (git ls-files -v tags them S, or in lower case).

function(checkout_state git dir)
  # --show-cdup answers nothing at the top; the top's path is for messages
  # only, as MSYS2's git spells paths otherwise than a Windows CMake.
  execute_process(COMMAND ${git} rev-parse --show-cdup --show-toplevel WORKING_DIRECTORY ${dir}
    OUTPUT_VARIABLE lines ERROR_VARIABLE log RESULT_VARIABLE failed)
  string(REGEX MATCH "^([^\n]*)\n([^\n]*)" top "${lines}")
  set(up "${CMAKE_MATCH_1}")
  set(top "${CMAKE_MATCH_2}")
  set(why)
  if(failed AND log MATCHES "safe\\.directory ([^\n]+)")
    set(state refused)
    string(STRIP "${CMAKE_MATCH_1}" trusted)
    set(why "Git refuses the checkout at ${trusted}, which another user owns; to trust it: git config --global --add safe.directory ${trusted}")
  elseif(failed)
    set(state none)
    set(why "${dir} is in no git checkout")
  else()
    if(up STREQUAL "")
      set(state top)
    else()
      set(state nested)
      set(why "${dir} is not the top of a git checkout but lies inside the one at ${top}")
    endif()
  endif()
  set(checkout ${state} PARENT_SCOPE)
  set(checkout_top ${top} PARENT_SCOPE)
  set(checkout_why "${why}" PARENT_SCOPE)
endfunction()

function(hidden_files git dir)
  execute_process(COMMAND ${git} ls-files -v WORKING_DIRECTORY ${dir}
    OUTPUT_VARIABLE listed COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "(^|\n)[Sa-z] [^\n]+" tagged "${listed}")
  set(lines)
  foreach(line IN LISTS tagged)
    string(STRIP "${line}" line)
    string(SUBSTRING "${line}" 2 -1 file)
    if(line MATCHES "^S ")
      list(APPEND lines "${file} is marked --skip-worktree: git update-index --no-skip-worktree ${file}")
    else()
      list(APPEND lines "${file} is marked --assume-unchanged: git update-index --no-assume-unchanged ${file}")
    endif()
  endforeach()
  set(hidden "${lines}" PARENT_SCOPE)
endfunction()
