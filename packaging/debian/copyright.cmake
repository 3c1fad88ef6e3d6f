# Fails unless the copyright file that the .deb carries, in Debian's
# machine-readable form, says what LICENSE says, as project_facts() reads
# it: its copyright line, and its terms under the licence's Debian name
# (Expat for SPDX's MIT), of the project as project() names it.

set(licence_file ${PROJECT_SOURCE_DIR}/LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${licence_file})
# The terms: what follows the copyright line and the empty one after it.
file(STRINGS ${licence_file} licence_lines)
list(FIND licence_lines "${copyright}" at)
math(EXPR at "${at} + 2")
list(SUBLIST licence_lines ${at} -1 licence_lines)
string(REGEX REPLACE "^Copyright \\([Cc]\\) " "" holder "${copyright}")
set(debian_licence ${licence})
if(licence STREQUAL "MIT")
  set(debian_licence Expat)
endif()
set(text "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}

Files: *
Copyright: ${holder}
License: ${debian_licence}
")
foreach(line IN LISTS licence_lines)
  if(line STREQUAL "")
    set(line .)
  endif()
  string(APPEND text " ${line}\n")
endforeach()
set(debian_copyright ${CMAKE_CURRENT_LIST_DIR}/copyright)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${debian_copyright})
file(READ ${debian_copyright} written)
if(NOT written STREQUAL text)
  message(FATAL_ERROR "${debian_copyright} is not what LICENSE and project() say; it would read:\n${text}")
endif()
