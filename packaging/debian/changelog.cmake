# Reads the top entry of the Debian changelog: changelog_date, its day as
# YYYY-MM-DD, which dates the manual page, and changelog_time, its time in
# seconds since 1970, which stamps the packages where neither
# SOURCE_DATE_EPOCH nor git gives a time. Writes
# the changelog that the packages carry, with CPACK_PACKAGE_CONTACT as the top
# entry's maintainer.

set(changelog ${CMAKE_CURRENT_LIST_DIR}/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
file(READ ${changelog} text)
# The first trailer, the top entry's, is the first match.
if(NOT text MATCHES "\n -- ([^\n]*[^ \n])  ([^\n]*)\n")
  message(FATAL_ERROR "${changelog}: its top entry has no trailer")
endif()
set(maintainer ${CMAKE_MATCH_1})
set(date ${CMAKE_MATCH_2})
if(NOT date MATCHES "^[A-Z][a-z][a-z], ([0-9]+) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) ([-+])([0-9][0-9])([0-9][0-9])$")
  message(FATAL_ERROR "${changelog}: not a date as Debian writes it: ${date}")
endif()
set(day ${CMAKE_MATCH_1})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} month)
set(year ${CMAKE_MATCH_3})
math(EXPR clock "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}")
math(EXPR offset "${CMAKE_MATCH_7}(${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")
math(EXPR number "${month} + 1")
set(changelog_date "${year}-0${number}-0${day}")
string(REGEX REPLACE "-0([0-9][0-9])" "-\\1" changelog_date "${changelog_date}")

# Days since 1970-01-01 in the proleptic Gregorian calendar, counted from
# March so that the leap day ends the year.
if(month LESS 2)
  math(EXPR year "${year} - 1")
  math(EXPR month "${month} + 10")
else()
  math(EXPR month "${month} - 2")
endif()
math(EXPR days "${year} * 365 + ${year} / 4 - ${year} / 100 + ${year} / 400
  + (153 * ${month} + 2) / 5 + ${day} - 1 - 719468")
math(EXPR changelog_time "${days} * 86400 + ${clock} - ${offset}")

string(FIND "${text}" "\n -- " at)
math(EXPR at "${at} + 5")
string(SUBSTRING "${text}" 0 ${at} head)
string(LENGTH "${head}${maintainer}" end)
string(SUBSTRING "${text}" ${end} -1 tail)
set(packaged "${head}${CPACK_PACKAGE_CONTACT}${tail}")
set(out ${PROJECT_BINARY_DIR}/changelog)
set(written)
if(EXISTS ${out})
  file(READ ${out} written)
endif()
if(NOT written STREQUAL packaged)
  file(WRITE ${out} "${packaged}")
endif()
