# The release in one command, run at the top of a clean checkout:
#   cmake [-D TAG=vVERSION] [-D URL=BASE] [-D SIGN=FINGERPRINT]
#     [-D AUTHENTICODE=FILE.pfx [-D TIMESTAMP_URL=URL]] [-D JOBS=N] [-D VERBOSE=ON]
#     -P packaging/release.cmake
# The homes are the configure presets of CMakePresets.json that inherit the
# hidden preset "home", directly or through hidden presets (homes.cmake).
# Builds and tests every home with its workflow preset, in fresh trees, so
# that nothing of a home is packed before its tests pass; then packs each
# home but those whose preset says
# "vendor": {"duplicates_simple": {"packed": false}}, makes the source
# archive, and leaves exactly the packages that the packed homes configured
# (package_files.txt), the source archive, BUILDINFO (how it was made) and
# their SHA256SUMS in build/release/. With TAG, the tag must be v and the
# project's version, and name the commit checked out. With URL, the address
# of the directory that the files will be downloaded from, the manifests of
# the channels that CMakePresets.json declares join them (channels.cmake), each
# checked against the files by a check of its own. With SIGN and
# AUTHENTICODE, the signatures of sign.cmake.
# The homes build and test JOBS at once (by default as many as the cores
# and the memory allow); each step says in one line how it went and keeps
# its output in build/release-logs/, or, with VERBOSE, streams it, one home
# at a time. Refuses before it removes anything; starts no home once one
# has failed, and names it with its last lines and its log.

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/arguments.cmake")
check_arguments("The release" TAG URL SIGN AUTHENTICODE TIMESTAMP_URL JOBS VERBOSE)
include("${CMAKE_CURRENT_LIST_DIR}/packer.cmake")
check_pack_path("The release" "${CMAKE_CURRENT_LIST_DIR}")
check_pack_locale("The release" "${CMAKE_CURRENT_LIST_DIR}")
check_windres_path("The release" "${CMAKE_CURRENT_LIST_DIR}")
include(${CMAKE_CURRENT_LIST_DIR}/finish.cmake)
set(finish_what "The release")
execute_process(COMMAND date +%s OUTPUT_VARIABLE finish_started OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(source ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
include(${CMAKE_CURRENT_LIST_DIR}/lock.cmake)
lock_checkout("The release" "${source}")
set(build ${source}/build)
set(out ${build}/release)
set(logs ${build}/release-logs)

# A step, told in one line as WHAT: DONE, its output in logs/LOG.log
# (step.cmake).
function(run what done log)
  execute_process(COMMAND ${CMAKE_COMMAND} -D "NAME=${what}" -D "DONE=${done}" -D LOG=${logs}/${log}.log -D VERBOSE=${VERBOSE}
      -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/step.cmake -- ${ARGN}
    WORKING_DIRECTORY ${source} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "The release stopped: ${what} failed")
  endif()
endfunction()


# Everything that can refuse the release does so before anything is removed.
# A release is of a commit: packages built from edits would not match the
# source archive, which holds the commit's files.
find_program(GIT git)
if(NOT GIT)
  message(FATAL_ERROR "The release needs git, and there is none on PATH")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/checkout.cmake)
checkout_state(${GIT} ${source})
if(NOT checkout STREQUAL "top")
  message(FATAL_ERROR "The release is made at the top of a git checkout: ${checkout_why}")
endif()
execute_process(COMMAND ${GIT} status --porcelain --untracked-files=no WORKING_DIRECTORY ${source}
  OUTPUT_VARIABLE changed COMMAND_ERROR_IS_FATAL ANY)
if(changed)
  message(FATAL_ERROR "The work tree differs from the last commit; commit or stash first:\n${changed}")
endif()
hidden_files(${GIT} ${source})
if(hidden)
  list(JOIN hidden "\n  " hidden)
  message(FATAL_ERROR "git status does not show every edit of the work tree:\n  ${hidden}")
endif()

# The version, as project() in CMakeLists.txt names it.
include(${CMAKE_CURRENT_LIST_DIR}/facts.cmake)
project_facts(${source})
check_source_date_epoch()
if(DEFINED TAG AND NOT TAG STREQUAL "v${version}")
  message(FATAL_ERROR "The tag ${TAG} is not v${version}, the version in project()")
endif()
# A tagged release is one to publish: it names no placeholder.
if(DEFINED TAG)
  check_public_url("project()'s HOMEPAGE_URL" "${homepage}")
  if(DEFINED URL)
    check_public_url(URL "${URL}")
  endif()
endif()
# The tag is there, and names the commit being released.
execute_process(COMMAND ${GIT} rev-parse HEAD WORKING_DIRECTORY ${source}
  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(DEFINED TAG)
  execute_process(COMMAND ${GIT} rev-parse --verify --quiet "refs/tags/${TAG}^{commit}" WORKING_DIRECTORY ${source}
    OUTPUT_VARIABLE tagged OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT tagged)
    message(FATAL_ERROR "There is no tag ${TAG} in this checkout")
  elseif(NOT tagged STREQUAL commit)
    message(FATAL_ERROR "The tag ${TAG} names the commit ${tagged}, not ${commit}, the one checked out")
  endif()
endif()

# With URL, the manifests' addresses, and the tools of their checks.
if(DEFINED URL)
  check_release_url(URL "${URL}")
  check_release_url("project()'s HOMEPAGE_URL" "${homepage}")
  finish_tools()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/homes.cmake)
homes(${source})
homes_jobs()
check_packer("The release")

# One time for every file of every home, recorded in BUILDINFO: the one
# given, else the commit's.
set(epoch_name SOURCE_DATE_EPOCH)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND ${GIT} log -1 --format=%ct WORKING_DIRECTORY ${source}
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(epoch_name "The commit's time (SOURCE_DATE_EPOCH is not set)")
endif()
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
include(${CMAKE_CURRENT_LIST_DIR}/sign.cmake)
signing_check()
check_source_date_epoch("${epoch_name}")
set(command "cmake")
if(DEFINED TAG)
  string(APPEND command " -D TAG=${TAG}")
endif()
if(DEFINED URL)
  string(APPEND command " -D URL=${URL}")
endif()
foreach(name SIGN AUTHENTICODE TIMESTAMP_URL)
  if(DEFINED ${name})
    get_filename_component(value "${${name}}" NAME)
    string(APPEND command " -D ${name}=${value}")
  endif()
endforeach()
string(APPEND command " -P packaging/release.cmake")

file(REMOVE_RECURSE ${out} ${build}/release-packages ${logs})
foreach(home IN LISTS homes)
  file(REMOVE_RECURSE ${build}/${home})
endforeach()

message(STATUS "Release ${version}: building and testing each home in build/HOME")
homes_at_once("The release" "built and tested" ${logs} ${homes} -- ${CMAKE_COMMAND} --workflow --preset {})

# Each packed home makes the packages it configured, and the first of them
# the source archive.
file(MAKE_DIRECTORY ${out})
set(want)
foreach(home IN LISTS packed)
  set(dir ${build}/release-packages/${home})
  run(${home} packed pack-${home} ${CMAKE_CPACK_COMMAND} --config ${build}/${home}/CPackConfig.cmake -C Release
    -B ${dir} ${signing_cpack})
  file(STRINGS ${build}/${home}/package_files.txt files)
  foreach(file IN LISTS files)
    if(file IN_LIST want)
      message(FATAL_ERROR "The release stopped: ${file} of ${home} is made by another home too")
    endif()
    list(APPEND want ${file})
    if(NOT EXISTS ${dir}/${file})
      message(FATAL_ERROR "The release stopped: packing ${home} made no ${file}")
    endif()
    file(COPY ${dir}/${file} DESTINATION ${out})
  endforeach()
endforeach()
list(GET packed 0 first)
set(dir ${build}/release-packages/source)
run("the source archive" packed source ${CMAKE_CPACK_COMMAND} --config ${build}/${first}/CPackSourceConfig.cmake -B ${dir})
file(GLOB archive LIST_DIRECTORIES false RELATIVE ${dir} ${dir}/*.tar.gz)
list(APPEND want ${archive})
file(COPY ${dir}/${archive} DESTINATION ${out})
signing_rpms(${out} ${want})

# How it was made, for whoever rebuilds it.
include(${CMAKE_CURRENT_LIST_DIR}/buildinfo.cmake)
set(made ${want})
list(SORT made)
buildinfo_write(${out}/BUILDINFO)
list(APPEND want BUILDINFO)
if(DEFINED SIGN)
  signing_key(${out})
  list(APPEND want ${signing_key_file})
endif()

# With URL, the manifests through which users install, made from these
# very files for their addresses under URL; SHA256SUMS and its signature.
set(finish_logs ${logs})
finish_release(${out} ${want})
