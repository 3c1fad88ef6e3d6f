# check_cmake_path(WHO DIR) fails, naming the cause, where DIR holds what
# CMake itself cannot take in a build's paths: a ";", which it takes for a
# list's separator, and where its own compiler check (3.25's
# CMakeDetermineCompilerId) removes whatever the part before it names; a
# '"', which that check writes unquoted into a CMakeLists.txt of its own; a
# "#", which no custom command's output may hold, CTest's own included.
# check_pack_path(WHO DIR) fails, naming the cause, where WHO cannot pack
# under DIR: check_cmake_path's, or a "[", which CMake 3.25's CPack takes
# for a pattern, and so packs nothing.
# check_windres_path(WHO DIR) fails, naming the cause, where DIR holds what
# MinGW's windres cannot take: it hands the .rc file's path to its
# preprocessor through the shell, in double quotes where the path holds a
# space and bare elsewhere, so that the shell takes a '"', "$" or "`", and
# in a path without a space a "'", "(", ")" or "\", for its own.
# check_pack_locale(WHO DIR) fails, naming the remedy, where DIR is not
# ASCII and the locale is not UTF-8, such as C: there CPack's libarchive
# cannot read the path ("Can't lstat").
# packer_uid(OUT) sets OUT to the packer's uid where it is not root's, or
# to nothing where what is packed here belongs to root as it is: as root,
# under fakeroot, or on Windows, which has no such owner.
# check_packer(WHO) fails, naming the remedy, where WHO, which packs every
# home, could not pack the archives as root would (archive_owner.cmake): as
# another user than root, outside fakeroot and without it on PATH. Any
# CMake leaves such a user's name on a .tar.gz's entries; bsdtar would give
# them root's, but not the very bytes that root packs.

function(packer_uid out)
  set(${out} "" PARENT_SCOPE)
  if(CMAKE_HOST_WIN32 OR DEFINED ENV{FAKEROOTKEY})
    return()
  endif()
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT uid STREQUAL "0")
    set(${out} ${uid} PARENT_SCOPE)
  endif()
endfunction()

function(check_packer who)
  packer_uid(uid)
  find_program(FAKEROOT fakeroot)
  if(uid AND NOT FAKEROOT)
    message(FATAL_ERROR "${who} packs as uid ${uid}, which needs fakeroot to pack the archives as root would, "
      "and there is none on PATH: install fakeroot, or pack as root")
  endif()
endfunction()

function(check_cmake_path who dir)
  if(dir MATCHES ";")
    message(FATAL_ERROR "${who} cannot run under ${dir}: CMake takes its \";\" for a list's separator, and its own "
      "compiler check would remove what the part before it names; move it to a path without one")
  elseif(dir MATCHES "\"")
    message(FATAL_ERROR "${who} cannot run under ${dir}: CMake's own compiler check writes its '\"' unquoted into a "
      "CMakeLists.txt of its own, and fails; move it to a path without one")
  elseif(dir MATCHES "#")
    message(FATAL_ERROR "${who} cannot run under ${dir}: CMake takes no \"#\" in a custom command's output, its own "
      "CTest targets' included; move it to a path without one")
  endif()
endfunction()

function(check_pack_path who dir)
  check_cmake_path("${who}" "${dir}")
  if(dir MATCHES "\\[")
    message(FATAL_ERROR "${who} cannot run under ${dir}: CMake 3.25's CPack takes its \"[\" for a pattern and packs nothing; "
      "move it to a path without one")
  endif()
endfunction()

function(check_pack_locale who dir)
  set(locale "$ENV{LC_ALL}")
  if(NOT locale)
    set(locale "$ENV{LC_CTYPE}")
  endif()
  if(NOT locale)
    set(locale "$ENV{LANG}")
  endif()
  string(TOUPPER "${locale}" locale)
  if(dir MATCHES "[^ -~]" AND NOT CMAKE_HOST_WIN32 AND NOT locale MATCHES "UTF-?8")
    message(FATAL_ERROR "${who} cannot pack under ${dir}, whose path is not ASCII, under a locale that is not UTF-8, "
      "where CPack cannot read such a path: run it under one, such as LC_ALL=C.UTF-8")
  endif()
endfunction()

function(check_windres_path who dir)
  set(taken "[\"$`]")
  if(NOT dir MATCHES " ")
    set(taken "[\"$`'()\\]")
  endif()
  string(REGEX MATCH "${taken}" char "${dir}")
  if(char)
    message(FATAL_ERROR "${who} cannot build the Windows program under ${dir}: MinGW's windres hands the path to its "
      "preprocessor through the shell, which takes its ${char} for its own; move it to a path without "
      "\", $ or `, and without ', (, ) or \\ unless it holds a space")
  endif()
endfunction()
