# The project's facts, each read from the one place where it is written,
# and the forms of what is given from outside:
# project_facts(SOURCE) sets version, summary and homepage as project() in
# CMakeLists.txt names them, project_name, the program's name, and package,
# the packages' name (.deb, .rpm, PKGBUILD): the same with "-" for "_",
# which Debian's names cannot hold; copyright, the licence's copyright line,
# and vendor, the copyright holders it names, who are the vendor of the
# packages and of the .exe; contact, the maintainer who signs the top entry
# of packaging/debian/changelog.
# check_release_url(NAME VALUE) fails unless VALUE is an address that the
# manifests may name, and only that: https:// with a host for a release,
# file:// for a package manager's trial on this machine, then a path whose
# every character needs no quoting (RFC 3986's unreserved ones, "/" and %
# escapes), so that no shell, Ruby, YAML or JSON reads anything else in it.
# check_public_url(NAME VALUE) fails unless VALUE, besides, is an https://
# address whose host may be public: none of the names reserved for
# documentation, tests and this machine (RFC 2606, RFC 6761), which a
# placeholder such as project()'s first page uses.
# check_source_date_epoch([NAME]) fails unless SOURCE_DATE_EPOCH, where it
# is set, is a whole number of seconds that every package's format holds:
# from 1980, a .zip's first time, to 2038-01-19, the last of rpm's 32-bit
# times. The refusal calls it NAME, where it was set from something else.

# A line of a release's SHA256SUMS, as sha256sum writes it: the sum, then a
# plain file name, never a path, so that a line cannot point outside the
# release's directory.
set(sha256sums_line "^([0-9a-f]+)  ([A-Za-z0-9][A-Za-z0-9._+-]*)$")

# The names of the manifests that the declared channels write into a
# release, each channel's pattern (packaging/channels/list.cmake); read by
# the release's scripts, not by a build, which needs no channel.
set(manifest_names)
if(CMAKE_SCRIPT_MODE_FILE)
  include(${CMAKE_CURRENT_LIST_DIR}/channels/list.cmake)
  get_filename_component(facts_source ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
  channels_list(${facts_source} facts_channels)
  foreach(facts_channel IN LISTS facts_channels)
    channel_facts(${facts_source} ${facts_channel})
    list(APPEND manifest_names "${channel_names}")
  endforeach()
  list(JOIN manifest_names "|" manifest_names)
endif()

# The .rpm's release, the number of its build of a version.
set(rpm_release 1)

# The names of a release's files, as cpack makes them and everything else
# finds them: release_file_name(VAR KIND [PLATFORM]) sets VAR, with the
# project_name, package and version of project_facts(), for KIND
#   source    NAME-VERSION, the stem of the source archive (.tar.gz);
#   platform  NAME-VERSION-PLATFORM, the stem of a platform's .tar.gz, .zip
#             and .msi, PLATFORM being the system and processor
#             (linux-x86_64, windows-x86);
#   deb       PACKAGE_VERSION_PLATFORM.deb, of a Debian architecture;
#   rpm       PACKAGE-VERSION-RELEASE.PLATFORM.rpm, of an rpm architecture.
function(release_file_name var kind)
  set(platform "${ARGV2}")
  if(kind STREQUAL "source")
    set(file ${project_name}-${version})
  elseif(kind STREQUAL "platform")
    set(file ${project_name}-${version}-${platform})
  elseif(kind STREQUAL "deb")
    set(file ${package}_${version}_${platform}.deb)
  elseif(kind STREQUAL "rpm")
    set(file ${package}-${version}-${rpm_release}.${platform}.rpm)
  else()
    message(FATAL_ERROR "release_file_name: no kind of file \"${kind}\"")
  endif()
  if(NOT kind STREQUAL "source" AND platform STREQUAL "")
    message(FATAL_ERROR "release_file_name: a file of kind ${kind} is of a platform, which it does not name")
  endif()
  set(${var} ${file} PARENT_SCOPE)
endfunction()

function(check_release_url name value)
  set(why)
  if(NOT value MATCHES "^(https|file)://")
    set(why "is not an https:// (or file://) address")
  elseif(value MATCHES "[^ -~]")
    set(why "holds a control character or one that is not ASCII")
  elseif(value MATCHES "#{")
    set(why "holds \"#{\", which Ruby would run inside a string")
  elseif(value MATCHES "#")
    set(why "has a fragment (\"#\"), after which a file's name would be no address")
  elseif(value MATCHES "\\?")
    set(why "has a query (\"?\"), after which a file's name would be no address")
  elseif(NOT value MATCHES "^(https|file)://([^/]*)(/.*)$")
    set(why "has no path")
  else()
    set(scheme "${CMAKE_MATCH_1}")
    set(host "${CMAKE_MATCH_2}")
    set(path "${CMAKE_MATCH_3}")
    if(scheme STREQUAL "https" AND host STREQUAL "")
      set(why "has no host")
    elseif(NOT host MATCHES "^([A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]+)?)?$")
      set(why "has a host that is not a name of letters, digits, \".\" and \"-\", with a port")
    elseif(NOT path MATCHES "^([A-Za-z0-9._~/-]|%[0-9A-Fa-f][0-9A-Fa-f])*$")
      set(why "has a path with a character other than letters, digits, \"-._~/\" and % escapes")
    endif()
  endif()
  if(why)
    message(FATAL_ERROR "${name} ${why}: ${value}")
  endif()
endfunction()

function(check_public_url name value)
  check_release_url("${name}" "${value}")
  string(TOLOWER "${value}" value)
  if(NOT value MATCHES "^https://([^/:]*)")
    message(FATAL_ERROR "${name} is not an https:// address, as a published release names: ${value}")
  endif()
  set(host "${CMAKE_MATCH_1}")
  if(host MATCHES "(^|\\.)(invalid|test|example|localhost|example\\.com|example\\.net|example\\.org)$")
    message(FATAL_ERROR "${name} names ${host}, a host reserved for examples and tests that no published "
      "release may name: set the project's page in project()'s HOMEPAGE_URL and give the real download address")
  endif()
endfunction()

function(check_source_date_epoch)
  set(name SOURCE_DATE_EPOCH)
  if(ARGC GREATER 0)
    set(name "${ARGV0}")
  endif()
  if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    message(FATAL_ERROR "${name} is \"$ENV{SOURCE_DATE_EPOCH}\", not a whole number of seconds since 1970")
  endif()
  string(LENGTH "$ENV{SOURCE_DATE_EPOCH}" digits)
  if(DEFINED ENV{SOURCE_DATE_EPOCH} AND (digits GREATER 10 OR "$ENV{SOURCE_DATE_EPOCH}" LESS 315532800
      OR "$ENV{SOURCE_DATE_EPOCH}" GREATER 2147483647))
    message(FATAL_ERROR "${name} is $ENV{SOURCE_DATE_EPOCH}, outside 315532800 (1980-01-01, a .zip's first time) "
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
  if(NOT facts_top MATCHES "project\\([ \t\r\n]*([A-Za-z0-9_]+)")
    message(FATAL_ERROR "${source}/CMakeLists.txt: project() names no project")
  endif()
  set(project_name ${CMAKE_MATCH_1})
  string(REPLACE "_" "-" package ${project_name})
  if(NOT facts_top MATCHES "project\\([^)]*HOMEPAGE_URL[ \t\r\n]+\"([^\"]+)\"")
    message(FATAL_ERROR "${source}/CMakeLists.txt: project() names no HOMEPAGE_URL")
  endif()
  set(homepage ${CMAKE_MATCH_1})
  file(STRINGS ${source}/packaging/debian/changelog contact REGEX "^ -- " LIMIT_COUNT 1)
  string(REGEX REPLACE "^ -- (.*[^ ])  .*$" "\\1" contact "${contact}")
  file(STRINGS ${source}/LICENSE licence LIMIT_COUNT 1)
  string(REGEX REPLACE " License$" "" licence "${licence}")
  file(STRINGS ${source}/LICENSE facts_first LIMIT_COUNT 1)
  if(NOT licence MATCHES "^[A-Za-z0-9.+-]+$" OR NOT facts_first STREQUAL "${licence} License")
    message(FATAL_ERROR "${source}/LICENSE: its first line, \"${facts_first}\", is not the licence's SPDX name "
      "followed by \" License\"")
  endif()
  file(STRINGS ${source}/LICENSE copyright REGEX "^Copyright " LIMIT_COUNT 1)
  string(REGEX REPLACE "^Copyright \\([Cc]\\) [0-9, -]+ " "" vendor "${copyright}")
endmacro()

# The winget manifests' ManifestVersion, in their schema headers too: the
# one that winget-pkgs merges now. Its validation service took no 1.28.0
# submission in August 2026 (Manifest-Version-Error); the manifests merged
# since, such as GitHub.cli's from 2.102.0 (30 September 2026) through
# 2.106.0, are of 1.28.0. Raise it when the merged manifests do.
set(winget_manifest_version 1.28.0)
