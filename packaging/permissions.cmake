# Run by cpack once it has installed a package's files, before it packs
# them: every directory 0755, and every file 0755 where its owner may run
# it and 0644 otherwise, whatever the packer's umask made of them. For the
# .rpm, whose rpmbuild only lowers later times to SOURCE_DATE_EPOCH, every
# file is given that time itself.

set(run_mode OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(read_mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(stage ${CPACK_TEMPORARY_DIRECTORY})
file(GLOB_RECURSE paths LIST_DIRECTORIES true ${stage}/*)
# CMake 3.25 cannot read a mode; find can, and Windows has none to read.
set(programs)
if(NOT CMAKE_HOST_WIN32)
  execute_process(COMMAND find . -type f -perm -u+x WORKING_DIRECTORY ${stage}
    OUTPUT_VARIABLE programs COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE "(^|\n)\\./" "\\1${stage}/" programs "${programs}")
  string(REPLACE "\n" ";" programs "${programs}")
endif()
foreach(path IN LISTS paths)
  if(IS_SYMLINK ${path})
  elseif(IS_DIRECTORY ${path} OR path IN_LIST programs)
    file(CHMOD ${path} PERMISSIONS ${run_mode})
  else()
    file(CHMOD ${path} PERMISSIONS ${read_mode})
  endif()
endforeach()

if(CPACK_GENERATOR STREQUAL "RPM" AND paths)
  execute_process(COMMAND touch -h -d @$ENV{SOURCE_DATE_EPOCH} ${paths} COMMAND_ERROR_IS_FATAL ANY)
endif()
