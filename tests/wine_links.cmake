# Shrinks a new Wine prefix from over a GiB to a tenth of it: wineboot
# copies each of Wine's own Windows files into system32 and syswow64, and
# each copy that is byte for byte one of DLLS's files becomes a link to it.
# The update that Wine makes by itself when it finds itself upgraded would
# write its files through the links into its own install: .update-timestamp
# says "disable", which wineboot honours.
# cmake -D PREFIX=... -D "DLLS=DIR;..." -P wine_links.cmake
if(NOT EXISTS ${PREFIX}/system.reg)
  message(FATAL_ERROR "${PREFIX} holds no Wine prefix (no system.reg) to shrink.")
endif()
file(GLOB copies LIST_DIRECTORIES false
  ${PREFIX}/drive_c/windows/system32/* ${PREFIX}/drive_c/windows/syswow64/*)
set(linked 0)
foreach(copy IN LISTS copies)
  # Linked already, by an earlier run of the tests.
  if(IS_SYMLINK ${copy})
    math(EXPR linked "${linked} + 1")
    continue()
  endif()
  get_filename_component(name ${copy} NAME)
  file(SIZE ${copy} size)
  foreach(dir IN LISTS DLLS)
    if(NOT EXISTS ${dir}/${name} OR IS_DIRECTORY ${dir}/${name})
      continue()
    endif()
    file(SIZE ${dir}/${name} original_size)
    if(NOT size EQUAL original_size)
      continue()
    endif()
    file(SHA256 ${copy} hash)
    file(SHA256 ${dir}/${name} original_hash)
    if(hash STREQUAL original_hash)
      file(REMOVE ${copy})
      file(CREATE_LINK ${dir}/${name} ${copy} SYMBOLIC)
      math(EXPR linked "${linked} + 1")
      break()
    endif()
  endforeach()
endforeach()
if(linked EQUAL 0)
  message(FATAL_ERROR "No file of the Wine prefix ${PREFIX} is a copy of one in ${DLLS}: "
    "these are not the files of the Wine that made it.")
endif()
file(WRITE ${PREFIX}/.update-timestamp "disable\n")
message(STATUS "${linked} of Wine's files in ${PREFIX} linked to those in ${DLLS}.")
