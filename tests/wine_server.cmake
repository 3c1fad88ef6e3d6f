# Starts the Wine server of WINEPREFIX and the session that the first
# program starts (services, devices, desktop), to run past this script
# until SECONDS after the last program, their output into LOG: a test that
# started them would wait for their end, holding its standard error.
# cmake -D WINE=... -D WINESERVER=... -D SECONDS=... -D LOG=... -P wine_server.cmake
foreach(command "${WINESERVER};-p${SECONDS}" "${WINE};cmd;/c;exit")
  execute_process(COMMAND ${command} OUTPUT_FILE ${LOG} ERROR_FILE ${LOG} RESULT_VARIABLE failed)
  if(failed)
    file(READ ${LOG} log)
    message(FATAL_ERROR "${command} failed (${failed}): ${log}")
  endif()
endforeach()
