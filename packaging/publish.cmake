# The release's last step, where the files of every job meet, run at the
# top of the checkout that the release was made of:
#   cmake -D DIR=DIR -D URL=BASE [-D SIGN=FINGERPRINT] -P packaging/publish.cmake
# DIR, relative to where it is run or absolute, holds the release
# command's files, as its SHA256SUMS names them, and the files of the
# hosted homes that CMakePresets.json declares, each named with its sum in
# the HOME.sha256sums that its job wrote beside it, and no other. Every file is checked against the sum its job wrote and,
# with SIGN, the release command's SHA256SUMS.asc against SIGN's key; then
# the release's own tail (finish.cmake) makes the manifests again over every
# file for URL, writes one SHA256SUMS, signs it at the release's time
# (BUILDINFO's Source-Date-Epoch) and runs every channel's check. Refuses
# before it changes anything.

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/arguments.cmake")
check_arguments("The publish step" DIR URL SIGN)
if(NOT DEFINED DIR OR NOT DEFINED URL)
  message(FATAL_ERROR "usage: cmake -D DIR=DIR -D URL=BASE [-D SIGN=FINGERPRINT] -P packaging/publish.cmake")
endif()
get_filename_component(source ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
include("${CMAKE_CURRENT_LIST_DIR}/facts.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/buildinfo.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/sign.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/finish.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/homes.cmake")
set(finish_what "The publish step")
set(signing_what "The publish step")
include("${CMAKE_CURRENT_LIST_DIR}/lock.cmake")
lock_checkout("The publish step" "${source}")

# DIR as the user means it, from where the command runs; a glob or a list
# would read more in it.
get_filename_component(out "${DIR}" ABSOLUTE)
if(out MATCHES "[][*?;]")
  message(FATAL_ERROR "DIR holds one of \"[]*?;\", which CMake would read as a pattern or a list: ${DIR}")
elseif(NOT IS_DIRECTORY "${out}")
  message(FATAL_ERROR "DIR is no directory: ${DIR}")
endif()

project_facts(${source})
check_public_url(URL "${URL}")
check_public_url("project()'s HOMEPAGE_URL" "${homepage}")
finish_tools()

# The release command's record: the version, the commit and the time.
if(NOT EXISTS ${out}/BUILDINFO OR NOT EXISTS ${out}/SHA256SUMS)
  message(FATAL_ERROR "${DIR} holds no BUILDINFO and SHA256SUMS of a release command")
endif()
buildinfo_read(${out}/BUILDINFO info)
if(NOT info_Version STREQUAL version)
  message(FATAL_ERROR "${DIR} holds a release of ${info_Version}, and this checkout is of ${version}")
endif()
find_program(GIT git)
if(GIT)
  execute_process(COMMAND ${GIT} rev-parse HEAD WORKING_DIRECTORY ${source}
    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(commit AND NOT commit STREQUAL info_Commit)
    message(FATAL_ERROR "${DIR} holds a release of the commit ${info_Commit}, and this checkout is of ${commit}: "
      "its manifests would be another commit's")
  endif()
endif()
set(ENV{SOURCE_DATE_EPOCH} "${info_Source_Date_Epoch}")
check_source_date_epoch("BUILDINFO's Source-Date-Epoch")
if(DEFINED SIGN)
  list(LENGTH SIGN keys)
  if(keys GREATER 1)
    message(FATAL_ERROR "The publish step signs SHA256SUMS with one key, as the release command did, and SIGN names ${keys}")
  endif()
  signing_openpgp()
endif()

# NAME's sum, as the sums file WHO wrote it.
function(publish_check name sum who)
  if(NOT EXISTS ${out}/${name})
    message(FATAL_ERROR "${name}, which ${who} names, is not in ${DIR}")
  endif()
  file(SHA256 ${out}/${name} have)
  if(NOT have STREQUAL sum)
    message(FATAL_ERROR "${name} is not the file that ${who} names: its SHA-256 is ${have}, not ${sum}")
  endif()
endfunction()

# The lines of a sums file, as "SUM NAME" pairs in sums_read.
function(publish_sums file)
  file(STRINGS ${out}/${file} lines)
  set(pairs)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "${sha256sums_line}")
      message(FATAL_ERROR "${file}: not a sum and a file's name: ${line}")
    endif()
    list(APPEND pairs "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
  endforeach()
  if(NOT pairs)
    message(FATAL_ERROR "${file} names no file")
  endif()
  set(sums_read "${pairs}" PARENT_SCOPE)
endfunction()

# The release command's files, as its SHA256SUMS names them, and as SIGN
# signed it.
publish_sums(SHA256SUMS)
set(made)
foreach(pair IN LISTS sums_read)
  string(REPLACE " " ";" pair "${pair}")
  list(GET pair 0 sum)
  list(GET pair 1 name)
  publish_check(${name} ${sum} "the release command's SHA256SUMS")
  list(APPEND made ${name})
endforeach()
if(DEFINED SIGN AND NOT EXISTS ${out}/SHA256SUMS.asc)
  message(FATAL_ERROR "SIGN is given, and the release command's SHA256SUMS has no SHA256SUMS.asc: it was made unsigned")
elseif(NOT DEFINED SIGN AND EXISTS ${out}/SHA256SUMS.asc)
  message(FATAL_ERROR "The release command signed its SHA256SUMS (SHA256SUMS.asc), and no SIGN is given to sign "
    "the release's")
elseif(DEFINED SIGN)
  execute_process(COMMAND ${GPG} --batch --no-tty --status-fd 1 --verify ${out}/SHA256SUMS.asc ${out}/SHA256SUMS
    OUTPUT_VARIABLE status ERROR_VARIABLE log RESULT_VARIABLE bad)
  if(bad OR NOT status MATCHES "\\[GNUPG:\\] VALIDSIG [^\n]*${SIGN}")
    message(FATAL_ERROR "SHA256SUMS.asc is no good signature by ${SIGN} of the release command's SHA256SUMS:\n${log}")
  endif()
endif()

# The hosted homes' files, each as its job's sums file names it: the one
# file that CMakePresets.json declares for it.
hosted_homes(${source})
file(GLOB job_sums LIST_DIRECTORIES false RELATIVE ${out} ${out}/*.sha256sums)
foreach(home IN LISTS hosted)
  if(NOT ${home}.sha256sums IN_LIST job_sums)
    message(FATAL_ERROR "${DIR} holds no ${home}.sha256sums: the hosted home ${home}, which CMakePresets.json "
      "declares, sent no files")
  endif()
endforeach()
set(hosted_files)
foreach(file IN LISTS job_sums)
  string(REGEX REPLACE "\\.sha256sums$" "" job "${file}")
  if(NOT job IN_LIST hosted)
    message(FATAL_ERROR "${DIR} holds ${file}, and CMakePresets.json declares no hosted home ${job}")
  endif()
  publish_sums(${file})
  foreach(pair IN LISTS sums_read)
    string(REPLACE " " ";" pair "${pair}")
    list(GET pair 0 sum)
    list(GET pair 1 name)
    if(name IN_LIST made OR name IN_LIST hosted_files)
      message(FATAL_ERROR "${name} is named by two jobs, the last ${job}")
    elseif(NOT name STREQUAL hosted_${job}_file)
      message(FATAL_ERROR "${file} names ${name}, and the hosted home ${job} makes ${hosted_${job}_file}")
    endif()
    publish_check(${name} ${sum} ${file})
    message(STATUS "Release ${version}: ${name}, made by the job ${job}")
    list(APPEND hosted_files ${name})
  endforeach()
endforeach()

# Nothing else.
file(GLOB all LIST_DIRECTORIES true RELATIVE ${out} ${out}/* ${out}/.*)
foreach(name IN LISTS all)
  if(NOT name IN_LIST made AND NOT name IN_LIST hosted_files AND NOT name IN_LIST job_sums
      AND NOT name MATCHES "^SHA256SUMS(\\.asc)?$")
    message(FATAL_ERROR "${DIR} holds ${name}, which no job's sums name")
  endif()
endforeach()

# The release command's manifests and sums give way to those of every file.
set(want ${hosted_files})
foreach(name IN LISTS made)
  if(name MATCHES "${manifest_names}")
    file(REMOVE ${out}/${name})
  else()
    list(APPEND want ${name})
  endif()
endforeach()
foreach(name IN LISTS job_sums ITEMS SHA256SUMS SHA256SUMS.asc)
  file(REMOVE ${out}/${name})
endforeach()
finish_release(${out} ${want})
