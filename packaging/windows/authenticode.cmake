# authenticode(FILE) gives a Windows program or installer its Authenticode
# signature in place, as cpack was told with -D:
# - CPACK_AUTHENTICODE, a .pfx whose password is in the environment's
#   AUTHENTICODE_PASSWORD: signed by osslsigncode with SHA-256, time-stamped
#   by CPACK_AUTHENTICODE_TIMESTAMP_URL where given, else with the signing
#   time fixed at SOURCE_DATE_EPOCH, so that one key gives the same bytes.
#   The password reaches osslsigncode through a pipe, never an argument.
# - CPACK_AUTHENTICODE_THUMBPRINT, on Windows: signed by the SDK's signtool
#   with that certificate of the user's store.
# - CPACK_AUTHENTICODE_SIGNATURES, a folder of signatures that the rebuild
#   took from a release, NAME.sig for the file NAME: attached as they are,
#   so that a file rebuilt the same is the release's, byte for byte.
# Without any of them it does nothing.

function(authenticode file)
  get_filename_component(name ${file} NAME)
  if(CPACK_AUTHENTICODE_SIGNATURES)
    set(signature ${CPACK_AUTHENTICODE_SIGNATURES}/${name}.sig)
    if(NOT EXISTS ${signature})
      return()
    endif()
    find_program(OSSLSIGNCODE osslsigncode REQUIRED)
    # osslsigncode checks the certificate's chain too, which a rebuilder's
    # machine may not trust, and then fails though it attached the
    # signature: the bytes are compared afterwards, which is the check.
    execute_process(COMMAND ${OSSLSIGNCODE} attach-signature -sigin ${signature} -in ${file} -out ${file}.signed
      OUTPUT_QUIET ERROR_QUIET)
    if(NOT EXISTS ${file}.signed)
      message(FATAL_ERROR "osslsigncode could not attach ${signature} to ${file}")
    endif()
  elseif(CPACK_AUTHENTICODE)
    find_program(OSSLSIGNCODE osslsigncode REQUIRED)
    if(CPACK_AUTHENTICODE_TIMESTAMP_URL)
      set(time -ts ${CPACK_AUTHENTICODE_TIMESTAMP_URL})
    else()
      set(time -time $ENV{SOURCE_DATE_EPOCH})
    endif()
    execute_process(COMMAND sh -c [[printf %s "$AUTHENTICODE_PASSWORD"]]
      COMMAND ${OSSLSIGNCODE} sign -pkcs12 ${CPACK_AUTHENTICODE} -readpass /dev/stdin -h sha256
        -n ${CPACK_PACKAGE_NAME} ${time} -in ${file} -out ${file}.signed
      RESULTS_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
    if(NOT failed STREQUAL "0;0")
      message(FATAL_ERROR "osslsigncode could not sign ${file}:\n${log}")
    endif()
  elseif(CPACK_AUTHENTICODE_THUMBPRINT)
    set(x86 "ProgramFiles(x86)")
    file(GLOB signtool "$ENV{${x86}}/Windows Kits/10/bin/10.*/x64/signtool.exe")
    if(NOT signtool)
      message(FATAL_ERROR "No signtool.exe of the Windows SDK")
    endif()
    list(SORT signtool COMPARE NATURAL ORDER DESCENDING)
    list(GET signtool 0 signtool)
    set(time)
    if(CPACK_AUTHENTICODE_TIMESTAMP_URL)
      set(time /tr ${CPACK_AUTHENTICODE_TIMESTAMP_URL} /td sha256)
    endif()
    execute_process(COMMAND ${signtool} sign /sha1 ${CPACK_AUTHENTICODE_THUMBPRINT} /s My /fd sha256 ${time} ${file}
      RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
    if(failed)
      message(FATAL_ERROR "signtool could not sign ${file}:\n${log}")
    endif()
    return()
  else()
    return()
  endif()
  # Written over the file, which keeps its mode.
  execute_process(COMMAND cp ${file}.signed ${file} COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE ${file}.signed)
  message(STATUS "Authenticode: ${name}")
endfunction()
