# Run by cpack after each package: every entry of a .tar.gz or .zip is
# root's, by id and by name, whoever packs. CMake before 4.3 gives them the
# packer's uid, gid and names; 4.3 and later uid and gid 0
# (CPACK_ARCHIVE_UID and _GID), but still the packer's names, which a
# .tar.gz records and a .zip does not. For a cpack run by anyone but root,
# the archive is made again: under fakeroot, where the packed files belong
# to root, so that it is the very bytes root would pack; or where there is
# no fakeroot, as on macOS, by bsdtar, from a list of the packed files that
# gives each root as its owner, with its mode and the packages' time. On
# Windows, archive_entries sets the owner (windows/archive_entries.cmake).

include(${CMAKE_CURRENT_LIST_DIR}/packer.cmake)
packer_uid(uid)
if(NOT uid OR NOT CPACK_GENERATOR MATCHES "^(TGZ|ZIP)$"
    OR (CPACK_GENERATOR STREQUAL "ZIP" AND CMAKE_VERSION VERSION_GREATER_EQUAL 4.3))
  return()
endif()
find_program(FAKEROOT fakeroot)
if(NOT FAKEROOT)
  find_program(BSDTAR NAMES bsdtar tar)
  set(version)
  if(BSDTAR)
    execute_process(COMMAND ${BSDTAR} --version OUTPUT_VARIABLE version ERROR_QUIET)
  endif()
  if(NOT version MATCHES "^bsdtar")
    message(FATAL_ERROR "The ${CPACK_GENERATOR} package would carry user ${uid} for its files: "
      "pack as root or under fakeroot, or install fakeroot or bsdtar")
  endif()
endif()

if(NOT FAKEROOT)
  # The list, in mtree's form, of what cpack packed: CPACK_TEMPORARY_DIRECTORY
  # is the package's top folder, which the archive's names start with.
  get_filename_component(top ${CPACK_TEMPORARY_DIRECTORY} NAME)
  file(GLOB_RECURSE paths LIST_DIRECTORIES true RELATIVE ${CPACK_TEMPORARY_DIRECTORY} ${CPACK_TEMPORARY_DIRECTORY}/*)
  list(SORT paths)
  execute_process(COMMAND find . -type f -perm -u+x WORKING_DIRECTORY ${CPACK_TEMPORARY_DIRECTORY}
    OUTPUT_VARIABLE programs COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE "(^|\n)\\./" "\\1" programs "${programs}")
  string(REPLACE "\n" ";" programs "${programs}")
  # mtree writes a space, "#", "\" and "=" in a name as octal escapes.
  function(escaped out path)
    string(REPLACE "\\" "\\134" path "${path}")
    string(REPLACE " " "\\040" path "${path}")
    string(REPLACE "#" "\\043" path "${path}")
    string(REPLACE "=" "\\075" path "${path}")
    set(${out} "${path}" PARENT_SCOPE)
  endfunction()
  set(mtree "#mtree\n/set uid=0 gid=0 uname=root gname=root time=$ENV{SOURCE_DATE_EPOCH}.0\n")
  foreach(path IN LISTS paths)
    escaped(name ${top}/${path})
    escaped(contents ${CPACK_TEMPORARY_DIRECTORY}/${path})
    if(IS_DIRECTORY ${CPACK_TEMPORARY_DIRECTORY}/${path})
      string(APPEND mtree "${name} type=dir mode=0755\n")
    elseif(path IN_LIST programs)
      string(APPEND mtree "${name} type=file mode=0755 contents=${contents}\n")
    else()
      string(APPEND mtree "${name} type=file mode=0644 contents=${contents}\n")
    endif()
  endforeach()
  file(WRITE ${CPACK_TOPLEVEL_DIRECTORY}/as-root.mtree "${mtree}")
  if(CPACK_GENERATOR STREQUAL "TGZ")
    set(format --format paxr -z --options gzip:!timestamp)
  else()
    set(format --format zip)
  endif()
  foreach(package IN LISTS CPACK_PACKAGE_FILES)
    execute_process(COMMAND ${BSDTAR} -c -f ${package} ${format} @${CPACK_TOPLEVEL_DIRECTORY}/as-root.mtree
      RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
    if(failed)
      message(FATAL_ERROR "bsdtar failed to pack ${package} again:\n${log}")
    endif()
  endforeach()
  return()
endif()

if(CPACK_PACKAGE_FILE_NAME STREQUAL CPACK_SOURCE_PACKAGE_FILE_NAME)
  set(config ${CPACK_SOURCE_OUTPUT_CONFIG_FILE})
else()
  set(config ${CPACK_OUTPUT_CONFIG_FILE})
  if(CPACK_BUILD_CONFIG)
    list(APPEND config -C ${CPACK_BUILD_CONFIG})
  endif()
endif()
set(again ${CPACK_TOPLEVEL_DIRECTORY}/as-root)
file(REMOVE_RECURSE ${again})
# The name, version and signing as this cpack had them, which its caller
# may have set on the command line.
set(signing)
foreach(name CPACK_AUTHENTICODE CPACK_AUTHENTICODE_TIMESTAMP_URL CPACK_AUTHENTICODE_SIGNATURES CPACK_AUTHENTICODE_THUMBPRINT)
  if(${name})
    list(APPEND signing -D ${name}=${${name}})
  endif()
endforeach()
execute_process(COMMAND ${FAKEROOT} ${CMAKE_CPACK_COMMAND} --config ${config} -G ${CPACK_GENERATOR} -B ${again}
    -D CPACK_PACKAGE_FILE_NAME=${CPACK_PACKAGE_FILE_NAME} -D CPACK_PACKAGE_VERSION=${CPACK_PACKAGE_VERSION} ${signing}
  RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(failed)
  message(FATAL_ERROR "cpack under fakeroot failed:\n${log}")
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name ${package} NAME)
  file(COPY_FILE ${again}/${name} ${package})
endforeach()
file(REMOVE_RECURSE ${again})
