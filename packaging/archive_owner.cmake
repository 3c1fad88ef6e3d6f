# Run by cpack after each package. CMake before 4.3 gives the entries of a
# .tar.gz or .zip the packer's own uid, gid and names; CPACK_ARCHIVE_UID
# and _GID set them to 0 from 4.3 on. For an earlier cpack run by anyone
# but root, the archive is made again under fakeroot, where the packed
# files belong to root: every entry carries 0/0 and root, whoever packs.

if(CMAKE_VERSION VERSION_GREATER_EQUAL 4.3 OR CMAKE_HOST_WIN32 OR DEFINED ENV{FAKEROOTKEY}
    OR NOT CPACK_GENERATOR MATCHES "^(TGZ|ZIP)$")
  return()
endif()
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(uid STREQUAL "0")
  return()
endif()
find_program(FAKEROOT fakeroot)
if(NOT FAKEROOT)
  message(FATAL_ERROR "The ${CPACK_GENERATOR} package would carry uid ${uid} for its files: "
    "pack as root, under fakeroot, or with CMake 4.3 or later, or install fakeroot")
endif()

if(CPACK_PACKAGE_FILE_NAME STREQUAL CPACK_SOURCE_PACKAGE_FILE_NAME)
  set(config ${CPACK_SOURCE_OUTPUT_CONFIG_FILE})
else()
  set(config ${CPACK_OUTPUT_CONFIG_FILE})
  if(CPACK_BUILD_CONFIG)
    list(APPEND config -C ${CPACK_BUILD_CONFIG})
  endif()
endif()
set(again ${CPACK_TOPLEVEL_DIRECTORY}/as-root)
file(REMOVE_RECURSE ${again})
# The name, version and signing as this cpack had them, which its caller
# may have set on the command line.
set(signing)
foreach(name CPACK_AUTHENTICODE CPACK_AUTHENTICODE_TIMESTAMP_URL CPACK_AUTHENTICODE_SIGNATURES CPACK_AUTHENTICODE_THUMBPRINT)
  if(${name})
    list(APPEND signing -D ${name}=${${name}})
  endif()
endforeach()
execute_process(COMMAND ${FAKEROOT} ${CMAKE_CPACK_COMMAND} --config ${config} -G ${CPACK_GENERATOR} -B ${again}
    -D CPACK_PACKAGE_FILE_NAME=${CPACK_PACKAGE_FILE_NAME} -D CPACK_PACKAGE_VERSION=${CPACK_PACKAGE_VERSION} ${signing}
  RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(failed)
  message(FATAL_ERROR "cpack under fakeroot failed:\n${log}")
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name ${package} NAME)
  file(COPY_FILE ${again}/${name} ${package})
endforeach()
file(REMOVE_RECURSE ${again})
