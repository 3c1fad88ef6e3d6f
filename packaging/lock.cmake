# lock_checkout(WHAT SOURCE) takes SOURCE/build/.lock for the rest of this
# cmake -P run, or fails, naming the run that holds it: the release, the
# rebuild, the repositories and the publishing of one checkout each remove
# and write trees of build/ that another would be using. The system lets
# go of the lock when the process ends, however it ends, so a run that was
# killed blocks no later one. Who holds it is written beside it, in
# build/.lock.holder, for the refusal to name.

# The lock and its holder, relative to the checkout; the source archive
# leaves them out.
set(lock_files build/.lock build/.lock.holder)

function(lock_checkout what source)
  set(build "${source}/build")
  file(MAKE_DIRECTORY "${build}")
  file(LOCK "${build}/.lock" GUARD PROCESS TIMEOUT 0 RESULT_VARIABLE failed)
  string(SUBSTRING "${what}" 0 1 first)
  string(SUBSTRING "${what}" 1 -1 rest)
  string(TOLOWER "${first}" first)
  if(failed)
    set(holder "Another run holds ${build}/.lock")
    if(EXISTS "${build}/.lock.holder")
      file(READ "${build}/.lock.holder" holder)
      string(STRIP "${holder}" holder)
    endif()
    message(FATAL_ERROR "${holder}; ${first}${rest} would remove or write what that run uses in build/: "
      "run it again once that run has ended")
  endif()
  # This run's own command, and its process: sh's parent is this cmake.
  set(script "${CMAKE_SCRIPT_MODE_FILE}")
  file(RELATIVE_PATH script "${source}" "${script}")
  set(pid)
  execute_process(COMMAND sh -c "echo $PPID" OUTPUT_VARIABLE pid OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(pid MATCHES "^[0-9]+$")
    set(pid ", pid ${pid}")
  else()
    set(pid)
  endif()
  string(TIMESTAMP since "%Y-%m-%d %H:%M:%S UTC" UTC)
  file(WRITE "${build}/.lock.holder" "${what} is running in this checkout (cmake ... -P ${script}${pid}, since ${since})\n")
endfunction()
