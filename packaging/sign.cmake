# The release's signatures, as the release command was given them:
#   -D SIGN=FINGERPRINT    an OpenPGP key of gpg's keyring (GNUPGHOME where
#                          set): every .rpm signed by rpmsign, SHA256SUMS by
#                          a detached armoured SHA256SUMS.asc, and the public
#                          key beside them (signing_key_file)
#   -D AUTHENTICODE=FILE   a .pfx, its password in AUTHENTICODE_PASSWORD:
#                          every Windows program and .msi signed as cpack
#                          packs them (windows/authenticode.cmake), with
#   -D TIMESTAMP_URL=URL   an RFC 3161 time-stamping server, if any
# signing_openpgp() checks SIGN alone, for the repositories, where it may
# name several keys, separated by ";", each of which signs: their gpg
# arguments are signing_users. Each key must be able to sign now, whatever
# time its signatures carry: it is refused if revoked, expired, unable to
# sign or protected by a passphrase that no gpg-agent holds, by its state
# and by one test signature made as the real ones are; a key that expires
# within a year is warned of.
# signing_check() refuses what is missing or malformed, before the release
# removes anything, sets signing_cpack to cpack's arguments, and says in one
# line what is not signed. signing_rpms(DIR FILE...), signing_key(DIR) and
# signing_sums(DIR) sign. OpenPGP signatures carry the time SOURCE_DATE_EPOCH
# or, if later, the keys' own, so that one key gives the same bytes.
# signing_what names the caller in the messages of a signature that fails;
# "The release" unless the caller sets it.

# The public key's file, named for the packages (project_facts()).
function(signing_names)
  include(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/facts.cmake)
  get_filename_component(source ${CMAKE_CURRENT_FUNCTION_LIST_DIR} DIRECTORY)
  project_facts(${source})
  set(signing_package ${package} PARENT_SCOPE)
endfunction()
signing_names()
set(signing_key_file ${signing_package}.asc)
# The digest of every OpenPGP signature: apt refuses SHA-1, and a key's own
# preferences would otherwise choose.
set(signing_digest SHA512)

# The date of a time in seconds, as string(TIMESTAMP) gives it for
# SOURCE_DATE_EPOCH.
function(signing_date var seconds)
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} ${seconds})
  string(TIMESTAMP date "%Y-%m-%d %H:%M:%S UTC" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
  set(${var} "${date}" PARENT_SCOPE)
endfunction()

# The state of the key FPR of gpg's listing KEYS now, by the clock, as a
# user's gpg, apt or dnf judges it: the signature's own time does not make
# an expired or revoked key good.
function(signing_key_state fpr keys)
  # Each key of the listing: its record, then its fingerprint.
  string(REGEX MATCHALL "(sec|ssb)(:[^:\n]*)*\nfpr:+[0-9A-F]+:" records "${keys}")
  set(entries)
  foreach(record IN LISTS records)
    string(REGEX MATCH "^[a-z]+:([^:]*):[^:]*:[^:]*:[^:]*:[^:]*:([^:]*):[^:]*:[^:]*:[^:]*:[^:]*:([^:]*):" fields "${record}")
    set(validity "${CMAKE_MATCH_1}")
    set(expires "${CMAKE_MATCH_2}")
    set(usage "${CMAKE_MATCH_3}")
    string(REGEX MATCH "fpr:+([0-9A-F]+):$" record_fpr "${record}")
    set(key ${CMAKE_MATCH_1})
    set(validity_${key} "${validity}")
    set(expires_${key} "${expires}")
    # The key's own capabilities, in lower case; a primary key's upper case
    # ones are those of the whole key.
    string(REGEX REPLACE "[A-Z]" "" usage_${key} "${usage}")
    list(APPEND entries ${key})
  endforeach()
  if(NOT DEFINED validity_${fpr})
    message(FATAL_ERROR "gpg's keyring holds no secret key ${fpr} (GNUPGHOME: \"$ENV{GNUPGHOME}\")")
  endif()
  list(GET entries 0 primary)
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
  unset(ENV{SOURCE_DATE_EPOCH})
  string(TIMESTAMP now "%s" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
  set(ends)
  set(checked ${primary} ${fpr})
  list(REMOVE_DUPLICATES checked)
  foreach(key IN LISTS checked)
    if(key STREQUAL fpr AND key STREQUAL primary)
      set(whose "The key ${fpr}")
    elseif(key STREQUAL primary)
      set(whose "The key ${primary}, whose subkey ${fpr} SIGN names,")
    else()
      set(whose "The subkey ${fpr} of ${primary}")
    endif()
    if(validity_${key} STREQUAL "r")
      message(FATAL_ERROR "${whose} is revoked: every user's gpg, apt and dnf would refuse what it signs; sign with another key")
    endif()
    if(expires_${key} MATCHES "^[0-9]+$")
      if(validity_${key} STREQUAL "e" OR NOT expires_${key} GREATER now)
        signing_date(date ${expires_${key}})
        message(FATAL_ERROR "${whose} expired on ${date}: every user's gpg, apt and dnf would find what it signs expired, "
          "whatever time the signature carries; extend it (gpg --quick-set-expire) or sign with another key")
      endif()
      list(APPEND ends ${expires_${key}})
    elseif(validity_${key} STREQUAL "e")
      message(FATAL_ERROR "${whose} has expired: every user's gpg, apt and dnf would find what it signs expired, "
        "whatever time the signature carries; extend it (gpg --quick-set-expire) or sign with another key")
    endif()
  endforeach()
  if(NOT usage_${fpr} MATCHES "s")
    set(signer)
    foreach(other IN LISTS entries)
      if(usage_${other} MATCHES "s" AND NOT validity_${other} MATCHES "^[rei]$")
        set(signer ${other})
      endif()
    endforeach()
    if(signer)
      message(FATAL_ERROR "The key ${fpr} cannot sign (its capabilities: \"${usage_${fpr}}\"), only its subkey ${signer} can: "
        "give that subkey's fingerprint as SIGN")
    endif()
    message(FATAL_ERROR "The key ${fpr} cannot sign: neither it (its capabilities: \"${usage_${fpr}}\") nor any subkey of it "
      "is a signing key; a key only for encryption or certification signs nothing")
  endif()
  if(ends)
    list(SORT ends COMPARE NATURAL)
    list(GET ends 0 end)
    math(EXPR left "(${end} - ${now}) / 86400")
    if(left LESS 365)
      signing_date(date ${end})
      message(WARNING "The key ${fpr} expires on ${date}, in ${left} days: extend it before then "
        "(gpg --quick-set-expire, RELEASING.md), or every user's apt and dnf will refuse what it signs")
    endif()
  endif()
endfunction()

# One test signature with the key FPR, made as the real ones are but for a
# passphrase, which it never asks for.
function(signing_test fpr)
  set(dir "$ENV{TMPDIR}")
  if(NOT dir)
    set(dir /tmp)
  endif()
  string(RANDOM LENGTH 12 name)
  set(dir ${dir}/${signing_package}-signing-${name})
  file(MAKE_DIRECTORY ${dir})
  file(WRITE ${dir}/input "A test signature, thrown away.\n")
  execute_process(COMMAND ${GPG} --batch --yes --no-tty --pinentry-mode error "--faked-system-time=${signing_time}!"
      --digest-algo ${signing_digest}
      --local-user ${fpr}! --output ${dir}/input.asc --armor --detach-sign ${dir}/input
    RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
  file(REMOVE_RECURSE ${dir})
  if(failed AND log MATCHES "No pinentry|[Pp]assphrase|Inappropriate ioctl|[Cc]ancel")
    message(FATAL_ERROR "The key ${fpr} needs a passphrase, which no gpg-agent holds, and its signatures are made "
      "in batch, never asking for one: store the key without a passphrase, as the secret that holds it protects it, "
      "or preset the passphrase in the gpg-agent (gpg-preset-passphrase)")
  elseif(failed)
    message(FATAL_ERROR "The key ${fpr} could not make a test signature:\n${log}")
  endif()
endfunction()

# SIGN's form and keys, and the time of their signatures: signing_time.
macro(signing_openpgp)
  foreach(fpr IN LISTS SIGN)
    string(LENGTH "${fpr}" length)
    if(NOT fpr MATCHES "^[0-9A-F]+$" OR NOT (length EQUAL 40 OR length EQUAL 64))
      message(FATAL_ERROR "SIGN must be a key's whole fingerprint, 40 or 64 hexadecimal digits in capitals: ${fpr}")
    endif()
  endforeach()
  if(NOT SIGN)
    message(FATAL_ERROR "SIGN must be a key's whole fingerprint, 40 or 64 hexadecimal digits in capitals: ${SIGN}")
  endif()
  set(fprs ${SIGN})
  list(REMOVE_DUPLICATES fprs)
  if(NOT fprs STREQUAL SIGN)
    message(FATAL_ERROR "SIGN names a key twice: ${SIGN}")
  endif()
  find_program(GPG gpg)
  find_program(RPMSIGN rpmsign)
  if(NOT GPG OR NOT RPMSIGN)
    message(FATAL_ERROR "SIGN needs gpg (gpg) and rpmsign (rpm)")
  endif()
  check_source_date_epoch()
  set(signing_time 0)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(signing_time $ENV{SOURCE_DATE_EPOCH})
  endif()
  set(signing_users)
  foreach(fpr IN LISTS SIGN)
    execute_process(COMMAND ${GPG} --batch --with-colons --list-secret-keys ${fpr}
      OUTPUT_VARIABLE keys RESULT_VARIABLE missing ERROR_QUIET)
    if(missing)
      message(FATAL_ERROR "gpg's keyring holds no secret key ${fpr} (GNUPGHOME: \"$ENV{GNUPGHOME}\")")
    endif()
    signing_key_state(${fpr} "${keys}")
    # The latest creation time of the key and its subkeys.
    string(REGEX MATCHALL "(^|\n)(sec|ssb):[^:]*:[^:]*:[^:]*:[^:]*:[0-9]+" times "${keys}")
    foreach(line IN LISTS times)
      string(REGEX REPLACE ".*:" "" time "${line}")
      if(time GREATER signing_time)
        set(signing_time ${time})
      endif()
    endforeach()
    list(APPEND signing_users --local-user ${fpr}!)
  endforeach()
  foreach(fpr IN LISTS SIGN)
    signing_test(${fpr})
  endforeach()
endmacro()

function(signing_check)
  set(cpack)
  set(unsigned)
  if(DEFINED SIGN)
    list(LENGTH SIGN keys)
    if(keys GREATER 1)
      list(JOIN SIGN ", " names)
      message(FATAL_ERROR "The release signs with one key, as its .rpm files and SHA256SUMS.asc carry one signature each, "
        "and SIGN names ${keys}: ${names}")
    endif()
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
  execute_process(COMMAND ${GPG} --batch --yes --no-tty "--faked-system-time=${signing_time}!"
      --digest-algo ${signing_digest} ${ARGN}
    RESULT_VARIABLE failed ERROR_VARIABLE log)
  if(failed)
    set(what "The release")
    if(DEFINED signing_what)
      set(what "${signing_what}")
    endif()
    message(FATAL_ERROR "${what} stopped: gpg ${ARGN} failed:\n${log}")
  endif()
endfunction()

function(signing_rpms dir)
  if(NOT DEFINED SIGN)
    return()
  endif()
  foreach(file IN LISTS ARGN)
    if(file MATCHES "\\.rpm$")
      # Debian's rpm names a gpg2 that it does not ship.
      execute_process(COMMAND ${RPMSIGN} --define "__gpg ${GPG}" --define "_gpg_name ${SIGN}!"
          --define "_gpg_digest_algo ${signing_digest}" --define "_gpg_sign_cmd_extra_args --batch --no-tty --faked-system-time=${signing_time}!"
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
