# The packages CPack makes: a .tar.gz and a .deb on Linux, a .zip and an .msi
# on Windows; and the source archive that package_source makes.

set(CPACK_PACKAGE_VENDOR "The duplicates_simple authors")
set(CPACK_PACKAGE_CONTACT "duplicates_simple maintainers <maintainers@duplicates-simple.invalid>"
  CACHE STRING "Maintainer named in the packages, as Name <address>")
set(CPACK_PACKAGE_DESCRIPTION [[
duplicates_simple counts how many entries of its built-in list of nine
integers are repeated later in that list, 3 of them, and says so in one
sentence on standard output, with no line ending. It reads no input of any
kind and always exits with status 0.]])
string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" CPACK_SYSTEM_NAME)
if(WIN32)
  set(package_generators ZIP)
else()
  set(package_generators TGZ DEB)
endif()

# The Windows installer, made beside the .zip by packaging/windows/msi.cmake
# with Debian's wixl and msibuild (msitools); faketime gives wixl the
# source's time to stamp in place of the clock's.
set(windows_installer OFF)
if(WIN32)
  find_program(WIXL wixl)
  find_program(MSIBUILD msibuild)
  find_program(FAKETIME faketime)
  if(WIXL AND MSIBUILD AND FAKETIME)
    set(windows_installer ON)
    set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/windows/msi.cmake)
    set(CPACK_MSI_WIXL ${WIXL})
    set(CPACK_MSI_MSIBUILD ${MSIBUILD})
    set(CPACK_MSI_FAKETIME ${FAKETIME})
  else()
    message(STATUS "No .msi: it needs wixl and msibuild (msitools) and faketime")
  endif()
endif()
set(CPACK_GENERATOR ${package_generators})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME duplicates-simple)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
# The .deb is of the architecture the compiler builds for: in a cross build
# not the machine's own, and its C library is the compiler's.
set(package_env)
if(CMAKE_CROSSCOMPILING AND "DEB" IN_LIST package_generators)
  find_program(DPKG_ARCHITECTURE dpkg-architecture)
  if(DPKG_ARCHITECTURE AND CMAKE_LIBRARY_ARCHITECTURE)
    execute_process(COMMAND ${DPKG_ARCHITECTURE} -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
      OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    message(STATUS "No .deb: dpkg-architecture does not name the Debian architecture of ${CMAKE_LIBRARY_ARCHITECTURE}")
    list(REMOVE_ITEM package_generators DEB)
    set(CPACK_GENERATOR ${package_generators})
  endif()
  # dpkg-shlibdeps finds the C library there, and reads the package that
  # holds it and the binary as of the target's architecture.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libc.so.6
    OUTPUT_VARIABLE libc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(IS_ABSOLUTE "${libc}")
    get_filename_component(libc_dir ${libc} DIRECTORY)
    get_filename_component(libc_dir ${libc_dir} REALPATH)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${libc_dir})
  endif()
  set(package_env "set(ENV{DEB_HOST_ARCH} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})")
endif()

# Every file in the packages carries one time, so that packages made twice
# from the same source are the same bytes: SOURCE_DATE_EPOCH where the user
# sets it, else the time of the last commit, else that of this release.
set(source_date_epoch 1797768000)
find_package(Git QUIET)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(source_date_epoch $ENV{SOURCE_DATE_EPOCH})
elseif(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(commit_time MATCHES "^[0-9]+$")
    set(source_date_epoch ${commit_time})
  endif()
endif()

# The source archive, package_source: one .tar.gz of exactly the files git
# tracks, under duplicates_simple-VERSION/.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION})

set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)
file(CONFIGURE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} CONTENT [[
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} @source_date_epoch@)
endif()
@package_env@
if(CPACK_PACKAGE_FILE_NAME STREQUAL CPACK_SOURCE_PACKAGE_FILE_NAME)
  set(source_dir "@PROJECT_SOURCE_DIR@")
  set(binary_dir "@PROJECT_BINARY_DIR@")
  set(git "@GIT_EXECUTABLE@")
  include("@PROJECT_SOURCE_DIR@/cmake/source_archive.cmake")
  return()
endif()
# The .tar.gz carries the self-contained program in place of the dynamic one.
set(static_program @STATIC_PROGRAM@)
if(CPACK_GENERATOR STREQUAL "TGZ" AND static_program)
  set(CPACK_INSTALL_CMAKE_PROJECTS
    "@PROJECT_BINARY_DIR@;@PROJECT_NAME@;docs;/"
    "@PROJECT_BINARY_DIR@;@PROJECT_NAME@;static_program;/")
endif()
]] @ONLY)

include(CPack)
