# The packages that cpack makes, from a release build only: a .tar.gz, and
# on Linux a .deb beside it; on Windows a .zip and an .msi. And the source
# archive that package_source makes.

set(CPACK_PACKAGE_VENDOR "The duplicates_simple authors")
set(CPACK_PACKAGE_CONTACT "duplicates_simple maintainers <maintainers@duplicates-simple.invalid>"
  CACHE STRING "Maintainer named in the packages, as Name <address>")
set(CPACK_PACKAGE_DESCRIPTION [[
duplicates_simple counts how many entries of its built-in list of nine
integers are repeated later in that list, 3 of them, and says so in one
sentence on standard output, with no line ending. It reads no input of any
kind and always exits with status 0.]])
string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" CPACK_SYSTEM_NAME)
set(CPACK_STRIP_FILES ON)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/after_packing.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.cmake)

# The generators, kept apart from CPACK_GENERATOR, which include(CPack) sets
# to the source archive's.
if(WIN32)
  set(package_generators ZIP)
else()
  set(package_generators TGZ)
endif()

# The .deb, for Linux only: dpkg-shlibdeps names the libraries it depends
# on, and a .deb without them is broken. The Linux packages carry the
# copyright and changelog files that Debian wants.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(DPKG_SHLIBDEPS)
    list(APPEND package_generators DEB)
  else()
    message(STATUS "No .deb: it needs dpkg-shlibdeps (dpkg-dev) to name the libraries it depends on")
  endif()
  compressed(changelog)
  install(FILES ${PROJECT_BINARY_DIR}/changelog.gz ${CMAKE_CURRENT_LIST_DIR}/debian/copyright
    DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT docs)
endif()
set(CPACK_DEBIAN_PACKAGE_NAME duplicates-simple)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# In a cross build, the .deb is of the architecture the compiler builds for,
# and its C library is the compiler's.
if(CMAKE_CROSSCOMPILING AND DEB IN_LIST package_generators)
  find_program(DPKG_ARCHITECTURE dpkg-architecture)
  if(DPKG_ARCHITECTURE AND CMAKE_LIBRARY_ARCHITECTURE)
    execute_process(COMMAND ${DPKG_ARCHITECTURE} -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
      OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    message(STATUS "No .deb: dpkg-architecture does not name the Debian architecture of ${CMAKE_LIBRARY_ARCHITECTURE}")
    list(REMOVE_ITEM package_generators DEB)
  endif()
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libc.so.6
    OUTPUT_VARIABLE libc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(IS_ABSOLUTE "${libc}")
    get_filename_component(libc_dir ${libc} DIRECTORY)
    get_filename_component(libc_dir ${libc_dir} REALPATH)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${libc_dir})
  endif()
endif()

# The Windows installer, made beside the .zip by windows/msi.cmake with
# Debian's wixl and msibuild (msitools); faketime gives wixl the source's
# time to stamp in place of the clock's.
set(windows_installer OFF)
if(WIN32)
  find_program(WIXL wixl)
  find_program(MSIBUILD msibuild)
  find_program(FAKETIME faketime)
  if(WIXL AND MSIBUILD AND FAKETIME)
    set(windows_installer ON)
    list(APPEND CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/windows/msi.cmake)
    set(CPACK_MSI_WIXL ${WIXL})
    set(CPACK_MSI_MSIBUILD ${MSIBUILD})
    set(CPACK_MSI_FAKETIME ${FAKETIME})
  else()
    message(STATUS "No .msi: it needs wixl and msibuild (msitools) and faketime")
  endif()
endif()

# Every file in the packages carries one time, so that packages made twice
# from the same source are the same bytes: SOURCE_DATE_EPOCH where the user
# sets it, else the time of the last commit, else that of the release in the
# changelog. Git is asked only where the source is the top of a checkout.
find_package(Git QUIET)
set(git_checkout OFF)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-cdup WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE up OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(NOT failed AND up STREQUAL "")
    set(git_checkout ON)
  endif()
endif()
set(source_date_epoch ${changelog_time})
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(source_date_epoch $ENV{SOURCE_DATE_EPOCH})
elseif(git_checkout)
  execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(commit_time MATCHES "^[0-9]+$")
    set(source_date_epoch ${commit_time})
  endif()
endif()

# The source archive, package_source: duplicates_simple-VERSION.tar.gz, made
# by source_archive.cmake.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION})

set(CPACK_GENERATOR ${package_generators})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)
configure_file(${CMAKE_CURRENT_LIST_DIR}/cpack_config.cmake.in ${CPACK_PROJECT_CONFIG_FILE} @ONLY)

include(CPack)
