# The packages that cpack makes, from a release build only: a .tar.gz, and
# on Linux a .deb and an .rpm beside it; on Windows a .zip and an .msi. And
# the source archive that package_source makes.

set(CPACK_PACKAGE_VENDOR ${vendor})
set(CPACK_PACKAGE_CONTACT "${contact}"
  CACHE STRING "Maintainer named in the packages, as Name <address>")
set(CPACK_PACKAGE_DESCRIPTION "\
${PROJECT_NAME} counts how many entries of its built-in list of nine
integers are repeated later in that list, 3 of them, and says so in one
sentence on standard output, with no line ending. It reads no input of any
kind and always exits with status 0.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/permissions.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/restore_manifests.cmake
  ${CMAKE_CURRENT_LIST_DIR}/deb_members.cmake)
# Every archive entry is root's, whoever packs: CMake 4.3 and later do it
# with these, archive_owner.cmake does it for earlier ones.
set(CPACK_ARCHIVE_UID 0)
set(CPACK_ARCHIVE_GID 0)

# One name a platform, whoever builds it: the system as users call it and
# the processor as Linux spells it. A native Windows build names the
# processor it runs on (AMD64), not the one it builds for, which MSVC's
# architecture and the width of a pointer tell; macOS says arm64.
string(TOLOWER "${CMAKE_SYSTEM_NAME}" system)
string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" processor)
set(architecture ${CMAKE_CXX_COMPILER_ARCHITECTURE_ID})
if(APPLE)
  set(system macos)
endif()
if(WIN32 AND (architecture MATCHES "ARM64" OR (NOT architecture AND processor MATCHES "^(arm64|aarch64)$")))
  set(processor aarch64)
elseif(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(processor x86)
elseif(WIN32 OR processor MATCHES "^(amd64|x64)$")
  set(processor x86_64)
elseif(processor STREQUAL "arm64")
  set(processor aarch64)
endif()
set(CPACK_SYSTEM_NAME ${system})
if(processor)
  string(APPEND CPACK_SYSTEM_NAME -${processor})
endif()
release_file_name(CPACK_PACKAGE_FILE_NAME platform ${CPACK_SYSTEM_NAME})

include(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.cmake)

# The generators, kept apart from CPACK_GENERATOR, which include(CPack) sets
# to the source archive's.
if(WIN32)
  set(package_generators ZIP)
else()
  set(package_generators TGZ)
endif()

# The .deb, for Linux only: dpkg-shlibdeps names the libraries it depends
# on, and a .deb without them is broken. It alone carries the copyright and
# changelog files that Debian wants (cpack_config.cmake.in), which no other
# system's package or install takes.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(DPKG_SHLIBDEPS)
    list(APPEND package_generators DEB)
  else()
    message(STATUS "No .deb: it needs dpkg-shlibdeps (dpkg-dev) to name the libraries it depends on")
    set_property(GLOBAL APPEND PROPERTY tests_left_out "lintian (no .deb: it needs dpkg-shlibdeps, of Debian's package dpkg-dev)")
  endif()
  compressed(changelog)
  install(FILES ${PROJECT_BINARY_DIR}/changelog.gz ${CMAKE_CURRENT_LIST_DIR}/debian/copyright
    DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
endif()
set(CPACK_DEBIAN_PACKAGE_NAME ${package})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The .deb is of the Debian architecture that the compiler builds for, and
# in a cross build its C library and loader are the compiler's: beside
# libc.so.6, or in a lib* directory next to it (mips64el's lib64/).
if(DEB IN_LIST package_generators)
  find_program(DPKG_ARCHITECTURE dpkg-architecture)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
    OUTPUT_VARIABLE machine OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(DPKG_ARCHITECTURE AND machine)
    execute_process(COMMAND ${DPKG_ARCHITECTURE} -t ${machine} -qDEB_HOST_ARCH
      OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    message(STATUS "No .deb: dpkg-architecture (dpkg-dev) does not name the Debian architecture of ${machine}")
    set_property(GLOBAL APPEND PROPERTY tests_left_out
      "lintian (no .deb: dpkg-architecture, of Debian's package dpkg-dev, does not name the architecture of ${machine})")
    list(REMOVE_ITEM package_generators DEB)
  endif()
endif()
if(CMAKE_CROSSCOMPILING AND DEB IN_LIST package_generators)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libc.so.6
    OUTPUT_VARIABLE libc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(IS_ABSOLUTE "${libc}")
    get_filename_component(libc_dir ${libc} DIRECTORY)
    get_filename_component(libc_dir ${libc_dir} REALPATH)
    file(GLOB lib_dirs LIST_DIRECTORIES true ${libc_dir}/../lib*)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${libc_dir})
    foreach(dir IN LISTS lib_dirs)
      get_filename_component(dir ${dir} REALPATH)
      if(IS_DIRECTORY ${dir} AND NOT dir IN_LIST CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS)
        list(APPEND CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${dir})
      endif()
    endforeach()
  endif()
endif()

# The .rpm, for Linux, made by rpmbuild (Debian's rpm). Like the .tar.gz it
# carries the self-contained program where there is one: the dynamic one
# needs glibc 2.34, which RHEL 8 and openSUSE Leap 15 lack. It owns only its
# own directory, and every file carries the one time of the packages.
# rpmbuild's database and scripts stay in its tree, out of the packer's
# home and /var/tmp. rpmbuild takes no space or shell character in its
# paths, which cpack avoids through a link (cpack_config.cmake.in); it is
# made first, so that the next package's pass removes the link. Where a
# package is not made, the reason is also that of the checks that read it,
# should a build require them.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  find_program(RPMBUILD rpmbuild)
  if(RPMBUILD)
    list(PREPEND package_generators RPM)
  else()
    message(STATUS "No .rpm: it needs rpmbuild (rpm)")
    set_property(GLOBAL APPEND PROPERTY tests_left_out "rpm (no .rpm: it needs rpmbuild, of Debian's package rpm)")
  endif()
endif()
set(rpm_arch ${processor})
if(processor STREQUAL "armv7l")
  set(rpm_arch armv7hl)
endif()
# Named as the .deb is, and found by the program's name too; not
# relocatable, its licence marked as one, its changelog the project's own.
set(CPACK_RPM_PACKAGE_NAME ${package})
set(CPACK_RPM_PACKAGE_RELEASE ${rpm_release})
set(CPACK_RPM_PACKAGE_PROVIDES "${PROJECT_NAME} = ${PROJECT_VERSION}-${CPACK_RPM_PACKAGE_RELEASE}")
set(CPACK_RPM_PACKAGE_URL ${homepage})
set(CPACK_PACKAGE_RELOCATABLE OFF)
set(CPACK_RPM_USER_FILELIST "%license /usr/${CMAKE_INSTALL_DOCDIR}/LICENSE")
include(${CMAKE_CURRENT_LIST_DIR}/rpm/changelog.cmake)
set(CPACK_RPM_PACKAGE_ARCHITECTURE ${rpm_arch})
set(CPACK_RPM_PACKAGE_LICENSE ${licence})
set(CPACK_RPM_PACKAGE_GROUP Applications/Text)
set(CPACK_RPM_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
# The self-contained program needs nothing, yet rpm's generator would have
# it require rtld(GNU_HASH), which glibc alone provides.
if(STATIC_PROGRAM)
  set(CPACK_RPM_PACKAGE_AUTOREQ OFF)
endif()
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/share/man /usr/share/man/man1)
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${CPACK_PACKAGE_CONTACT}
%define _buildhost reproducible
%define _dbpath %{_topdir}/rpmdb
%define _tmppath %{_topdir}/tmp
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _build_id_links none
%define _binary_payload w9.gzdio
%define __os_install_post %{nil}")

# The Windows installer, made beside the .zip by windows/msi.cmake with
# Debian's wixl and msibuild (msitools); faketime gives wixl the source's
# time to stamp in place of the clock's. A 32-bit program installs into the
# Program Files folder of 32-bit programs, which 64-bit Windows names
# "Program Files (x86)".
set(windows_installer OFF)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(CPACK_MSI_ARCH x64)
  set(CPACK_MSI_PLATFORM x64)
  set(CPACK_MSI_FOLDER ProgramFiles64Folder)
  set(CPACK_MSI_WIN64 yes)
  set(msi_program_files "Program Files")
else()
  set(CPACK_MSI_ARCH x86)
  set(CPACK_MSI_PLATFORM Intel)
  set(CPACK_MSI_FOLDER ProgramFilesFolder)
  set(CPACK_MSI_WIN64 no)
  set(msi_program_files "Program Files (x86)")
endif()
# On Windows, CPack takes the modes of a .zip's and a .tar.gz's entries
# from the files' attributes; archive_entries, built beside the program,
# gives them those of every other packer, and windows/archive_entries.cmake
# runs it on each archive that cpack makes there, the source archive too.
if(WIN32)
  add_executable(archive_entries ${CMAKE_CURRENT_LIST_DIR}/windows/archive_entries.cpp)
  target_compile_features(archive_entries PRIVATE cxx_std_17)
  if(MINGW)
    target_link_options(archive_entries PRIVATE -static)
  endif()
  # One place in any configuration, which cpack finds it in.
  set_target_properties(archive_entries PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tools$<0:>)
  set(CPACK_ENTRIES_TOOL ${PROJECT_BINARY_DIR}/tools/archive_entries${CMAKE_EXECUTABLE_SUFFIX})
  list(APPEND CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/windows/archive_entries.cmake)
endif()
if(WIN32)
  # Signed where cpack is told how (windows/authenticode.cmake).
  list(APPEND CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/windows/sign_programs.cmake)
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
# from the same source are the same bytes: SOURCE_DATE_EPOCH as cpack finds
# it in its environment, else as configure found it, else the time of the
# commit checked out when cpack runs, so that it follows a pull into an
# existing tree, else that of the release in the changelog. Git is asked
# only where the source is the top of a checkout; a checkout that git
# refuses is said so, and makes no source archive.
find_package(Git QUIET)
include(${CMAKE_CURRENT_LIST_DIR}/checkout.cmake)
set(git_checkout OFF)
set(git_refused)
if(GIT_FOUND)
  checkout_state(${GIT_EXECUTABLE} ${PROJECT_SOURCE_DIR})
  if(checkout STREQUAL "top")
    set(git_checkout ON)
  elseif(checkout STREQUAL "refused")
    set(git_refused "${checkout_why}")
    message(NOTICE "${git_refused}")
  endif()
endif()
check_source_date_epoch()
set(configured_epoch $ENV{SOURCE_DATE_EPOCH})

# The source archive, package_source: duplicates_simple-VERSION.tar.gz, made
# by source_archive.cmake.
set(CPACK_SOURCE_GENERATOR TGZ)
release_file_name(CPACK_SOURCE_PACKAGE_FILE_NAME source)

# The file names of the packages, as facts.cmake names them: cpack makes
# them, the packages check wants them, and the release gathers them from
# every home's package_files.txt.
set(package_files)
foreach(generator IN LISTS package_generators)
  if(generator STREQUAL "DEB")
    release_file_name(CPACK_DEBIAN_FILE_NAME deb ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
    list(APPEND package_files ${CPACK_DEBIAN_FILE_NAME})
  elseif(generator STREQUAL "TGZ")
    list(APPEND package_files ${CPACK_PACKAGE_FILE_NAME}.tar.gz)
  elseif(generator STREQUAL "RPM")
    release_file_name(CPACK_RPM_FILE_NAME rpm ${rpm_arch})
    list(APPEND package_files ${CPACK_RPM_FILE_NAME})
  elseif(generator STREQUAL "ZIP")
    list(APPEND package_files ${CPACK_PACKAGE_FILE_NAME}.zip)
  endif()
endforeach()
if(windows_installer)
  list(APPEND package_files ${CPACK_PACKAGE_FILE_NAME}.msi)
endif()
list(JOIN package_files "\n" lines)
# LF on every system, for grep -x and file(STRINGS) alike.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/package_files.txt CONTENT "${lines}\n" @ONLY NEWLINE_STYLE LF)

set(CPACK_GENERATOR ${package_generators})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)
configure_file(${CMAKE_CURRENT_LIST_DIR}/cpack_config.cmake.in ${CPACK_PROJECT_CONFIG_FILE} @ONLY)

# Last, once the user's install manifests are back.
list(APPEND CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/archive_owner.cmake)
include(CPack)
