# Makes the Wine prefix of the tests, holding LOCK while it does: wineboot
# writes over a GiB before wine_links.cmake (with DLLS) shrinks it to a
# tenth, and the Windows trees of a release, side by side, take their turns
# to do so rather than hold three such prefixes at once.
# cmake -D WINE=... -D WINESERVER=... -D PREFIX=... -D LOCK=... [-D "DLLS=DIR;..."] -P wine_prefix.cmake
file(LOCK ${LOCK} GUARD PROCESS)
set(ENV{WINEPREFIX} ${PREFIX})
set(ENV{WINEDEBUG} -all)
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")
# wineboot returns before its programs end and the server writes the
# registry: the server's end is the prefix complete.
foreach(command "${WINE};wineboot;--init" "${WINESERVER};-w")
  execute_process(COMMAND ${command} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${command} failed (${failed}) making the Wine prefix ${PREFIX}.")
  endif()
endforeach()
if(DLLS)
  include(${CMAKE_CURRENT_LIST_DIR}/wine_links.cmake)
endif()
