# The end of a release, once its files are in a directory: the one tail of
# the release command and of the publish step.
# finish_tools() refuses, before anything is touched, a machine that lacks
# a tool of the manifests' checks.
# finish_release(DIR FILE...): with URL, the manifests of winget, Scoop,
# Homebrew and the AUR made over the files (channels.cmake); DIR must then
# hold exactly the FILEs and the manifests; SHA256SUMS over them as
# sha256sum writes it, for sha256sum -c, signed with SIGN (sign.cmake's
# signing_sums); and each channel's manifest checked against the files by
# a check of its own. Reads source, version, URL, finish_what, who stops
# in its messages, finish_logs (finish_run) and finish_started, the time
# that its last line counts from.

# With finish_logs, a directory, each step is told in one line and its
# output kept there (step.cmake); else its output streams.
function(finish_run what)
  if(DEFINED finish_logs)
    string(REGEX REPLACE "[^A-Za-z0-9]+" "-" log "${what}")
    execute_process(COMMAND ${CMAKE_COMMAND} -D "NAME=${what}" -D LOG=${finish_logs}/${log}.log -D VERBOSE=${VERBOSE}
        -P ${source}/packaging/step.cmake -- ${ARGN}
      WORKING_DIRECTORY ${source} RESULT_VARIABLE failed)
  else()
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${source} RESULT_VARIABLE failed)
  endif()
  if(failed)
    message(FATAL_ERROR "${finish_what} stopped: ${what} failed")
  endif()
endfunction()

macro(finish_tools)
  find_program(MSIINFO msiinfo)
  find_program(RUBY ruby)
  find_program(MAKEPKG makepkg)
  find_program(BSDTAR bsdtar)
  find_program(DPKG_DEB dpkg-deb)
  find_program(READELF readelf)
  find_program(SETPRIV setpriv)
  foreach(need "winget:MSIINFO:msiinfo (msitools)" "winget and Scoop:RUBY:ruby" "Homebrew:RUBY:ruby"
      "the AUR:MAKEPKG:makepkg" "the AUR:BSDTAR:bsdtar (libarchive-tools)" "the AUR:DPKG_DEB:dpkg-deb (dpkg)"
      "the AUR:READELF:readelf (binutils)" "the AUR:SETPRIV:setpriv (util-linux)")
    string(REPLACE ":" ";" need "${need}")
    list(GET need 0 channel)
    list(GET need 1 tool)
    list(GET need 2 package)
    if(NOT ${tool})
      message(FATAL_ERROR "The check of ${channel}'s manifest needs ${package}")
    endif()
  endforeach()
endmacro()

function(finish_release out)
  set(want ${ARGN})
  set(manifests)
  if(DEFINED URL)
    message(STATUS "Release ${version}: the manifests of winget, Scoop, Homebrew and the AUR, for ${URL}")
    finish_run("the manifests" ${CMAKE_COMMAND} -D DIR=${out} -D URL=${URL}
      -P ${source}/packaging/channels.cmake)
    file(GLOB written LIST_DIRECTORIES false RELATIVE ${out} ${out}/*)
    foreach(name IN LISTS written)
      if(name MATCHES "${manifest_names}")
        list(APPEND manifests ${name})
      endif()
    endforeach()
    list(APPEND want ${manifests})
  else()
    message(STATUS "Release ${version}: no URL given, so no manifests for winget, Scoop, Homebrew and the AUR")
  endif()

  list(SORT want)
  file(GLOB files LIST_DIRECTORIES false RELATIVE ${out} ${out}/*)
  list(SORT files)
  if(NOT files STREQUAL want)
    list(JOIN files "\n  " got)
    list(JOIN want "\n  " should)
    message(FATAL_ERROR "${out} holds\n  ${got}\nand should hold\n  ${should}")
  endif()

  set(sums)
  foreach(file IN LISTS files)
    file(SHA256 ${out}/${file} sum)
    string(APPEND sums "${sum}  ${file}\n")
  endforeach()
  file(WRITE ${out}/SHA256SUMS "${sums}")
  signing_sums(${out})

  if(manifests)
    set(checks ${source}/checks)
    finish_run("the winget check" ${CMAKE_COMMAND} -D DIR=${out} -D URL=${URL} -D VERSION=${version}
      -D MSIINFO=${MSIINFO} -D RUBY=${RUBY} -P ${checks}/check_winget.cmake)
    finish_run("the Scoop check" ${CMAKE_COMMAND} -D DIR=${out} -D URL=${URL} -D VERSION=${version}
      -D RUBY=${RUBY} -P ${checks}/check_scoop.cmake)
    finish_run("the Homebrew check" bash ${checks}/check_homebrew.sh ${RUBY} ${out} ${URL} ${version})
    finish_run("the AUR check" bash ${checks}/check_aur.sh ${MAKEPKG} ${out} ${URL} ${version})
  endif()
  list(LENGTH files count)
  set(took)
  if(DEFINED finish_started)
    execute_process(COMMAND date +%s OUTPUT_VARIABLE now OUTPUT_STRIP_TRAILING_WHITESPACE)
    math(EXPR took "${now} - ${finish_started}")
    set(took ", made in ${took} s")
  endif()
  message(STATUS "Release ${version}: ${out} holds ${count} files and SHA256SUMS${took}")
endfunction()
