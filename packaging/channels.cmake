# The manifests of the channels through which users install, written from
# the release's very files into the same directory:
#   cmake -D DIR=build/release -D URL=BASE -P packaging/channels.cmake
# BASE is the address of the directory that the files will be downloaded
# from, https:// (or file:// for a trial here); every address below is BASE
# and a file's name, every hash that file's, and the product codes are read
# from the .msi files themselves. The project's page is project()'s
# HOMEPAGE_URL, as the packages name it.
# Each channel that CMakePresets.json declares writes its own, by its
# packaging/channels/NAME/manifest.cmake, included here in the order
# declared, with what they share set below. A channel whose files are not
# in DIR is left out, and named.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/arguments.cmake)
check_arguments("The manifests" DIR URL)
get_filename_component(source ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
include(${CMAKE_CURRENT_LIST_DIR}/facts.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/channels/list.cmake)
project_facts(${source})
channels_list(${source} channels)
if(NOT DEFINED DIR OR NOT DEFINED URL)
  message(FATAL_ERROR "usage: cmake -D DIR=DIR -D URL=BASE -P packaging/channels.cmake")
endif()
check_release_url(URL "${URL}")
set(base ${URL})
if(NOT base MATCHES "/$")
  string(APPEND base "/")
endif()
check_release_url("project()'s HOMEPAGE_URL" "${homepage}")
set(name ${project_name})
# capitalised(OUT WORD...): the words joined, each with a capital.
function(capitalised out)
  set(joined)
  foreach(word IN LISTS ARGN)
    string(SUBSTRING ${word} 0 1 first)
    string(SUBSTRING ${word} 1 -1 rest)
    string(TOUPPER ${first} first)
    string(APPEND joined ${first}${rest})
  endforeach()
  set(${out} ${joined} PARENT_SCOPE)
endfunction()
# winget's identifier: the publisher's words, as Publisher names them, each
# with a capital and without the article, then the package's name.
string(REGEX REPLACE "^[Tt]he " "" words "${vendor}")
string(REGEX MATCHALL "[A-Za-z0-9]+" words "${words}")
capitalised(winget_publisher ${words})
set(winget_id ${winget_publisher}.${name})
set(archive ${name}-${version}.tar.gz)
set(left_out)

# A file of the release: its address and its hash, or empty where it is not
# in DIR.
function(release_file file)
  if(EXISTS ${DIR}/${file})
    file(SHA256 ${DIR}/${file} sum)
    set(url_${file} ${base}${file} PARENT_SCOPE)
    set(sha256_${file} ${sum} PARENT_SCOPE)
    set(have_${file} ON PARENT_SCOPE)
  else()
    set(have_${file} OFF PARENT_SCOPE)
  endif()
endfunction()

# The Windows packages of DIR, zips and msis, each ARCH:STEM, ARCH the
# name that winget and Scoop give the processor; in the order of that map.
set(windows_names x86_64:x64 x86:x86 aarch64:arm64)
file(GLOB windows_files LIST_DIRECTORIES false RELATIVE ${DIR}
  ${DIR}/${name}-${version}-windows-*.zip ${DIR}/${name}-${version}-windows-*.msi)
set(windows_cpus)
foreach(pair IN LISTS windows_names)
  string(REGEX REPLACE ":.*" "" cpu "${pair}")
  list(APPEND windows_cpus ${cpu})
endforeach()
foreach(file IN LISTS windows_files)
  string(REGEX REPLACE "^${name}-${version}-windows-(.*)\\.(zip|msi)$" "\\1" cpu "${file}")
  if(NOT cpu IN_LIST windows_cpus)
    message(FATAL_ERROR "${file} is for a processor, ${cpu}, that winget and Scoop have no name for here")
  endif()
endforeach()
set(zips)
set(msis)
foreach(pair IN LISTS windows_names)
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 cpu)
  list(GET pair 1 arch)
  set(stem ${name}-${version}-windows-${cpu})
  release_file(${stem}.zip)
  release_file(${stem}.msi)
  if(have_${stem}.zip)
    list(APPEND zips ${arch}:${stem})
  endif()
  if(have_${stem}.msi)
    list(APPEND msis ${arch}:${stem})
  endif()
endforeach()

# The ProductCode, UpgradeCode and ProductVersion of an .msi, read from its
# Property table; the version must be the project's.
find_program(MSIINFO msiinfo)
function(msi_codes msi)
  if(NOT MSIINFO)
    message(FATAL_ERROR "The winget manifests need msiinfo (msitools) to read the .msi files' codes")
  endif()
  execute_process(COMMAND ${MSIINFO} export ${DIR}/${msi} Property
    OUTPUT_VARIABLE table COMMAND_ERROR_IS_FATAL ANY)
  foreach(code ProductCode UpgradeCode)
    if(NOT table MATCHES "(^|\n)${code}\t(\\{[0-9A-F-]+\\})")
      message(FATAL_ERROR "${msi} names no ${code}")
    endif()
    set(${code} ${CMAKE_MATCH_2} PARENT_SCOPE)
  endforeach()
  if(NOT table MATCHES "(^|\n)ProductVersion\t([^\r\n]+)")
    message(FATAL_ERROR "${msi} names no ProductVersion")
  endif()
  if(NOT CMAKE_MATCH_2 STREQUAL version)
    message(FATAL_ERROR "${msi} is of version ${CMAKE_MATCH_2}, not ${version}")
  endif()
  set(ProductVersion ${CMAKE_MATCH_2} PARENT_SCOPE)
endfunction()

foreach(channel IN LISTS channels)
  include(${CMAKE_CURRENT_LIST_DIR}/channels/${channel}/manifest.cmake)
endforeach()

if(left_out)
  list(JOIN left_out ", " left_out)
  message(STATUS "Channels left out: ${left_out}")
endif()
