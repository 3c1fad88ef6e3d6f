# What the checks of the channels' manifests share: base, the download
# address URL ending in "/"; fail(TEXT...), which notes a failure and goes
# on; and failed(WHAT), which stops naming every failure noted.

set(base ${URL})
if(NOT base MATCHES "/$")
  string(APPEND base "/")
endif()
set(failures)
macro(fail)
  string(JOIN "" line ${ARGN})
  list(APPEND failures "${line}")
endmacro()
macro(failed what)
  if(failures)
    list(JOIN failures "\n  " failures)
    message(FATAL_ERROR "${what} wrong:\n  ${failures}")
  endif()
endmacro()
