# Run by cpack after it has made each package. CMake's own ar writer gives
# the members of a .deb (debian-binary, control.tar.gz, data.tar.gz) the
# modes that the packer's umask left on them, -rw------- under umask 077:
# each is set to 0644 in its ar header, as under umask 022, so that the .deb
# is the same bytes under any umask.

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE ${package} size)
  set(mode ${CPACK_TOPLEVEL_DIRECTORY}/ar-member-mode)
  file(WRITE ${mode} "100644  ")
  # After "!<arch>\n", each member: a header of 60 characters (name 16,
  # time 12, uid 6, gid 6, mode 8, size 10, "`\n"), then its bytes, padded
  # to an even length.
  set(at 8)
  while(at LESS size)
    file(READ ${package} header OFFSET ${at} LIMIT 60)
    string(LENGTH "${header}" length)
    if(NOT length EQUAL 60 OR NOT header MATCHES "`\n$")
      message(FATAL_ERROR "${package}: no ar member header at byte ${at}")
    endif()
    string(SUBSTRING "${header}" 40 8 member_mode)
    string(SUBSTRING "${header}" 48 10 member_size)
    string(STRIP "${member_size}" member_size)
    if(NOT member_mode STREQUAL "100644  ")
      math(EXPR field "${at} + 40")
      execute_process(COMMAND dd if=${mode} of=${package} bs=1 count=8 seek=${field} conv=notrunc
        RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE log)
      if(failed)
        message(FATAL_ERROR "${package}: could not set the mode of an ar member:\n${log}")
      endif()
    endif()
    math(EXPR at "${at} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
  file(REMOVE ${mode})
endforeach()
