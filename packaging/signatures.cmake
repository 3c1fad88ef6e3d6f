# The release's signatures, for a rebuild that has none of its keys:
# signatures_take(RELEASE OUT FILE...) puts into OUT, as NAME.sig, the
# Authenticode signature of each program in each .zip and .msi, and of
# each .msi, among FILES in RELEASE, for cpack to attach to the rebuilt ones
# (windows/authenticode.cmake), so that these are compared whole.
# signatures_rpm(THEIRS OURS OUT VAR) sets VAR to the file to compare the
# release's THEIRS with: for an .rpm, the rebuilt OURS with THEIRS's lead
# and signature header in place of its own (in OUT), as rpmsign --delsign
# leaves no file that rpmbuild makes; else OURS itself. Either way a
# changed byte outside the signatures still differs.

function(signatures_take release out)
  find_program(OSSLSIGNCODE osslsigncode)
  find_program(MSIEXTRACT msiextract)
  if(NOT OSSLSIGNCODE)
    return()
  endif()
  file(MAKE_DIRECTORY ${out})
  foreach(name IN LISTS ARGN)
    set(signed)
    if(name MATCHES "\\.zip$" AND EXISTS ${release}/${name})
      set(unpacked ${out}/${name}.unpacked)
      file(MAKE_DIRECTORY ${unpacked})
      file(ARCHIVE_EXTRACT INPUT ${release}/${name} DESTINATION ${unpacked})
      file(GLOB_RECURSE signed ${unpacked}/*.exe)
    elseif(name MATCHES "\\.msi$" AND EXISTS ${release}/${name})
      # The program inside, for an .msi downloaded without its .zip; a
      # damaged one gives none, and the comparison names it.
      set(unpacked ${out}/${name}.unpacked)
      file(MAKE_DIRECTORY ${unpacked})
      if(MSIEXTRACT)
        execute_process(COMMAND ${MSIEXTRACT} -C ${unpacked} ${release}/${name} OUTPUT_QUIET ERROR_QUIET)
      endif()
      file(GLOB_RECURSE signed ${unpacked}/*.exe)
      list(APPEND signed ${release}/${name})
    endif()
    foreach(file IN LISTS signed)
      get_filename_component(file_name ${file} NAME)
      # The program of a .zip and of its .msi is one, signed once.
      if(EXISTS ${out}/${file_name}.sig)
        continue()
      endif()
      # An unsigned file has none to extract.
      execute_process(COMMAND ${OSSLSIGNCODE} extract-signature -in ${file} -out ${out}/${file_name}.sig
        RESULT_VARIABLE none OUTPUT_QUIET ERROR_QUIET)
      if(none)
        file(REMOVE ${out}/${file_name}.sig)
      endif()
    endforeach()
  endforeach()
endfunction()

# An .rpm's lead (96 bytes), then its signature header, which holds the
# signatures and the digests of what follows: 16 bytes, an entry of 16
# bytes for each of its tags and their data, padded to 8 bytes.
function(signatures_rpm_header file var)
  file(READ ${file} head OFFSET 96 LIMIT 16 HEX)
  if(NOT head MATCHES "^8eade801........(........)(........)$")
    message(FATAL_ERROR "${file} is not an .rpm")
  endif()
  math(EXPR end "((96 + 16 + 0x${CMAKE_MATCH_1} * 16 + 0x${CMAKE_MATCH_2} + 7) / 8) * 8")
  set(${var} ${end} PARENT_SCOPE)
endfunction()

function(signatures_rpm theirs ours out var)
  set(${var} ${ours} PARENT_SCOPE)
  if(NOT theirs MATCHES "\\.rpm$")
    return()
  endif()
  signatures_rpm_header(${theirs} their_end)
  signatures_rpm_header(${ours} our_end)
  get_filename_component(name ${ours} NAME)
  file(MAKE_DIRECTORY ${out})
  math(EXPR from "${our_end} + 1")
  execute_process(COMMAND head -c ${their_end} ${theirs} OUTPUT_FILE ${out}/${name}.signature COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND tail -c +${from} ${ours} OUTPUT_FILE ${out}/${name}.rest COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${out}/${name}.signature ${out}/${name}.rest
    OUTPUT_FILE ${out}/${name} COMMAND_ERROR_IS_FATAL ANY)
  set(${var} ${out}/${name} PARENT_SCOPE)
endfunction()
