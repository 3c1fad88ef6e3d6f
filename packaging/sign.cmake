# The release's signatures, as the release command was given them:
#   -D SIGN=FINGERPRINT    an OpenPGP key of gpg's keyring (GNUPGHOME where
#                          set): every .rpm signed by rpmsign, SHA256SUMS by
#                          a detached armoured SHA256SUMS.asc, and the public
#                          key beside them (signing_key_file)
#   -D AUTHENTICODE=FILE   a .pfx, its password in AUTHENTICODE_PASSWORD:
#                          every Windows program and .msi signed as cpack
#                          packs them (windows/authenticode.cmake), with
#   -D TIMESTAMP_URL=URL   an RFC 3161 time-stamping server, if any
# signing_openpgp() checks SIGN alone, for the repositories.
# signing_check() refuses what is missing or malformed, before the release
# removes anything, sets signing_cpack to cpack's arguments, and says in one
# line what is not signed. signing_rpms(DIR FILE...), signing_key(DIR) and
# signing_sums(DIR) sign. OpenPGP signatures carry the time SOURCE_DATE_EPOCH
# or, if later, the key's own, so that one key gives the same bytes.

set(signing_key_file duplicates-simple.asc)

# SIGN's form and key, and the time of its signatures: signing_time.
macro(signing_openpgp)
  string(LENGTH "${SIGN}" length)
  if(NOT SIGN MATCHES "^[0-9A-F]+$" OR NOT (length EQUAL 40 OR length EQUAL 64))
    message(FATAL_ERROR "SIGN must be a key's whole fingerprint, 40 or 64 hexadecimal digits in capitals: ${SIGN}")
  endif()
  find_program(GPG gpg)
  find_program(RPMSIGN rpmsign)
  if(NOT GPG OR NOT RPMSIGN)
    message(FATAL_ERROR "SIGN needs gpg (gpg) and rpmsign (rpm)")
  endif()
  check_source_date_epoch()
  execute_process(COMMAND ${GPG} --batch --with-colons --list-secret-keys ${SIGN}
    OUTPUT_VARIABLE keys RESULT_VARIABLE missing ERROR_QUIET)
  if(missing)
    message(FATAL_ERROR "gpg's keyring holds no secret key ${SIGN} (GNUPGHOME: \"$ENV{GNUPGHOME}\")")
  endif()
  # The latest creation time of the key and its subkeys.
  string(REGEX MATCHALL "(^|\n)(sec|ssb):[^:]*:[^:]*:[^:]*:[^:]*:[0-9]+" times "${keys}")
  set(born 0)
  foreach(line IN LISTS times)
    string(REGEX REPLACE ".*:" "" time "${line}")
    if(time GREATER born)
      set(born ${time})
    endif()
  endforeach()
  set(signing_time $ENV{SOURCE_DATE_EPOCH})
  if(born GREATER signing_time)
    set(signing_time ${born})
  endif()
endmacro()

function(signing_check)
  set(cpack)
  set(unsigned)
  if(DEFINED SIGN)
    signing_openpgp()
    set(signing_time ${signing_time} PARENT_SCOPE)
  else()
    list(APPEND unsigned "no SIGN, so no OpenPGP signatures (SHA256SUMS.asc, the .rpm files)")
  endif()
  if(DEFINED AUTHENTICODE)
    get_filename_component(pfx ${AUTHENTICODE} ABSOLUTE)
    find_program(OSSLSIGNCODE osslsigncode)
    find_program(OPENSSL openssl)
    if(NOT OSSLSIGNCODE OR NOT OPENSSL)
      message(FATAL_ERROR "AUTHENTICODE needs osslsigncode and openssl")
    elseif(NOT EXISTS ${pfx} OR IS_DIRECTORY ${pfx})
      message(FATAL_ERROR "AUTHENTICODE names no file: ${AUTHENTICODE}")
    elseif(NOT DEFINED ENV{AUTHENTICODE_PASSWORD})
      message(FATAL_ERROR "AUTHENTICODE needs the .pfx's password in the environment variable AUTHENTICODE_PASSWORD")
    endif()
    execute_process(COMMAND ${OPENSSL} pkcs12 -in ${pfx} -noout -passin env:AUTHENTICODE_PASSWORD
      RESULT_VARIABLE bad OUTPUT_QUIET ERROR_QUIET)
    if(bad)
      execute_process(COMMAND ${OPENSSL} pkcs12 -legacy -in ${pfx} -noout -passin env:AUTHENTICODE_PASSWORD
        RESULT_VARIABLE bad OUTPUT_QUIET ERROR_QUIET)
    endif()
    if(bad)
      message(FATAL_ERROR "AUTHENTICODE_PASSWORD does not open ${AUTHENTICODE} as a PKCS#12 file")
    endif()
    list(APPEND cpack -D CPACK_AUTHENTICODE=${pfx})
    if(DEFINED TIMESTAMP_URL)
      # RFC 3161 servers are often plain http: the token is signed itself.
      if(NOT TIMESTAMP_URL MATCHES "^https?://[A-Za-z0-9.-]+(:[0-9]+)?(/[A-Za-z0-9._~%/-]*)?$")
        message(FATAL_ERROR "TIMESTAMP_URL must be an http:// or https:// address of a host, a port and a path: ${TIMESTAMP_URL}")
      endif()
      list(APPEND cpack -D CPACK_AUTHENTICODE_TIMESTAMP_URL=${TIMESTAMP_URL})
    endif()
  else()
    list(APPEND unsigned "no AUTHENTICODE, so no Authenticode signatures (the Windows programs and .msi files)")
  endif()
  if(unsigned)
    list(JOIN unsigned "; " unsigned)
    message(STATUS "Release ${version}: ${unsigned}")
  endif()
  set(signing_cpack "${cpack}" PARENT_SCOPE)
endfunction()

function(signing_gpg)
  execute_process(COMMAND ${GPG} --batch --yes --no-tty "--faked-system-time=${signing_time}!" ${ARGN}
    RESULT_VARIABLE failed ERROR_VARIABLE log)
  if(failed)
    message(FATAL_ERROR "The release stopped: gpg ${ARGN} failed:\n${log}")
  endif()
endfunction()

function(signing_rpms dir)
  if(NOT DEFINED SIGN)
    return()
  endif()
  foreach(file IN LISTS ARGN)
    if(file MATCHES "\\.rpm$")
      # Debian's rpm names a gpg2 that it does not ship.
      execute_process(COMMAND ${RPMSIGN} --define "__gpg ${GPG}" --define "_gpg_name ${SIGN}"
          --define "_gpg_sign_cmd_extra_args --batch --no-tty --faked-system-time=${signing_time}!"
          --addsign ${dir}/${file}
        RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
      if(failed)
        message(FATAL_ERROR "The release stopped: rpmsign could not sign ${file}:\n${log}")
      endif()
      message(STATUS "Signed ${file}")
    endif()
  endforeach()
endfunction()

function(signing_key dir)
  if(DEFINED SIGN)
    signing_gpg(--armor --export-options export-minimal --output ${dir}/${signing_key_file} --export ${SIGN})
  endif()
endfunction()

function(signing_sums dir)
  if(DEFINED SIGN)
    signing_gpg(--armor --local-user ${SIGN}! --output ${dir}/SHA256SUMS.asc --detach-sign ${dir}/SHA256SUMS)
    message(STATUS "Signed SHA256SUMS")
  endif()
endfunction()
