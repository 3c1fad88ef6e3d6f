# Run by cpack for the source archive, from the CPack project config: stages
# the files of the source, and has CPack pack the staged tree as it is.
# - At the top of a git checkout: the files of the last commit, with the
#   modes git records, its programs (mode 100755) named in
#   CPACK_SOURCE_PROGRAMS too for Windows, which keeps no such mode; never
#   an untracked file, nor an edit not committed, and the archive says so
#   when the work tree differs.
# - Elsewhere, such as in an unpacked archive: every file of the tree but
#   those of its build trees, the directories that hold a CMakeCache.txt,
#   of version-control directories such as .git/, and the lock of a
#   release or rebuild run there (lock.cmake). The files keep their
#   modes, and on Windows no file is a program unless cpack is told with
#   -D CPACK_SOURCE_PROGRAMS=PATH;PATH...
# - Never from a checkout that git refuses, which would look like no
#   checkout at all: its .git/ may hold a token.
# Expects source_dir, binary_dir, git, git_checkout and git_refused to be set.

if(git_refused)
  message(FATAL_ERROR "${git_refused}")
endif()

set(stage ${binary_dir}/_CPack_Packages/source-tree)
file(REMOVE_RECURSE ${stage})
set(CPACK_INSTALLED_DIRECTORIES "${stage};/")
set(CPACK_IGNORE_FILES "")

function(ask_git out)
  execute_process(COMMAND ${git} -c core.quotepath=off ${ARGN} WORKING_DIRECTORY ${source_dir}
    OUTPUT_VARIABLE text RESULT_VARIABLE failed ERROR_VARIABLE log)
  if(failed)
    message(FATAL_ERROR "git ${ARGN} failed: ${log}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

if(git_checkout)
  ask_git(commit rev-parse --short HEAD)
  string(STRIP "${commit}" commit)
  ask_git(changed status --porcelain --untracked-files=no)
  if(changed)
    message(NOTICE "The work tree differs from the last commit: the archive holds the files of ${commit}")
  endif()
  ask_git(tree ls-tree -r --full-tree HEAD)
  string(REGEX REPLACE "\n$" "" tree "${tree}")
  string(REPLACE "\n" ";" tree "${tree}")
  set(rw OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  set(x OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
  set(CPACK_SOURCE_PROGRAMS)
  foreach(entry IN LISTS tree)
    if(NOT entry MATCHES "^(100644|100755) blob ([0-9a-f]+)\t(.+)$")
      message(FATAL_ERROR "Not a plain file of ${commit}: ${entry}")
    endif()
    set(mode ${CMAKE_MATCH_1})
    set(blob ${CMAKE_MATCH_2})
    set(path ${CMAKE_MATCH_3})
    set(file ${stage}/${path})
    get_filename_component(dir ${file} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    execute_process(COMMAND ${git} cat-file blob ${blob} WORKING_DIRECTORY ${source_dir}
      OUTPUT_FILE ${file} COMMAND_ERROR_IS_FATAL ANY)
    if(mode STREQUAL "100755")
      list(APPEND CPACK_SOURCE_PROGRAMS ${path})
      file(CHMOD ${file} PERMISSIONS ${rw} ${x})
    else()
      file(CHMOD ${file} PERMISSIONS ${rw})
    endif()
  endforeach()
  file(GLOB_RECURSE dirs LIST_DIRECTORIES true ${stage}/*)
  foreach(dir IN LISTS dirs)
    if(IS_DIRECTORY ${dir})
      file(CHMOD ${dir} PERMISSIONS ${rw} ${x})
    endif()
  endforeach()
  return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/lock.cmake)
file(GLOB_RECURSE caches LIST_DIRECTORIES false RELATIVE ${source_dir} ${source_dir}/CMakeCache.txt)
set(trees)
foreach(cache IN LISTS caches)
  get_filename_component(tree ${cache} DIRECTORY)
  if(tree)
    list(APPEND trees ${tree}/)
  endif()
endforeach()
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${source_dir} ${source_dir}/*)
foreach(file IN LISTS files)
  set(built OFF)
  if("/${file}" MATCHES "/(\\.git|\\.hg|\\.svn|\\.bzr|_darcs|CVS)(/|$)" OR file IN_LIST lock_files)
    continue()
  endif()
  foreach(tree IN LISTS trees)
    string(FIND "${file}" "${tree}" at)
    if(at EQUAL 0)
      set(built ON)
      break()
    endif()
  endforeach()
  if(NOT built)
    get_filename_component(dir ${stage}/${file} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(COPY_FILE ${source_dir}/${file} ${stage}/${file})
  endif()
endforeach()
