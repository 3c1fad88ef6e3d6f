# The project's facts, each read from the one place where it is written,
# and the forms of what is given from outside:
# project_facts(SOURCE) sets version and summary as project() in
# CMakeLists.txt names them, copyright, the licence's copyright line, and
# vendor, the copyright holders it names, who are the vendor of the
# packages and of the .exe.
# check_release_url(NAME VALUE) fails unless VALUE is an address that the
# manifests may name: https:// for a release, file:// for a package
# manager's trial on this machine, and nothing that a shell, Ruby or JSON
# would read otherwise.
# check_source_date_epoch() fails unless SOURCE_DATE_EPOCH, where it is
# set, is a whole number of seconds that every package's format holds: from
# 1980, a .zip's first time, to 2038-01-19, the last of rpm's 32-bit times.

function(check_release_url name value)
  if(NOT value MATCHES "^(https|file)://[^] \t\r\n\"'`$\\;]+$")
    message(FATAL_ERROR "${name} must be an https:// or file:// address with no space, quote, $, ; or backslash: ${value}")
  endif()
endfunction()

function(check_source_date_epoch)
  if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is \"$ENV{SOURCE_DATE_EPOCH}\", not a whole number of seconds since 1970")
  endif()
  string(LENGTH "$ENV{SOURCE_DATE_EPOCH}" digits)
  if(DEFINED ENV{SOURCE_DATE_EPOCH} AND (digits GREATER 10 OR "$ENV{SOURCE_DATE_EPOCH}" LESS 315532800
      OR "$ENV{SOURCE_DATE_EPOCH}" GREATER 2147483647))
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is $ENV{SOURCE_DATE_EPOCH}, outside 315532800 (1980-01-01, a .zip's first time) "
      "to 2147483647 (2038-01-19, the last of rpm's 32-bit times)")
  endif()
endfunction()

macro(project_facts source)
  file(READ ${source}/CMakeLists.txt facts_top)
  if(NOT facts_top MATCHES "project\\([^)]*VERSION[ \t\r\n]+([0-9.]+)")
    message(FATAL_ERROR "${source}/CMakeLists.txt: project() names no version")
  endif()
  set(version ${CMAKE_MATCH_1})
  if(NOT facts_top MATCHES "project\\([^)]*DESCRIPTION[ \t\r\n]+\"([^\"]+)\"")
    message(FATAL_ERROR "${source}/CMakeLists.txt: project() names no description")
  endif()
  set(summary ${CMAKE_MATCH_1})
  file(STRINGS ${source}/LICENSE copyright REGEX "^Copyright " LIMIT_COUNT 1)
  string(REGEX REPLACE "^Copyright \\([Cc]\\) [0-9, -]+ " "" vendor "${copyright}")
endmacro()
