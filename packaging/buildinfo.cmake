# BUILDINFO, the record of how a release was made, for whoever rebuilds it,
# in the spirit of Debian's .buildinfo: one field a line, a field that holds
# several values repeated, so that two records diff line by line.
#   Source, Version, Commit, Source-Date-Epoch, Command   what was built, how
#   Homes, File                          the homes packed, the files they made
#   Home-Files                  each packed home and the files that it packs
#   Build-Architecture, CMake                            where, with what
#   Environment                                          the locale and zone
#   Installed-Build-Depends                              every Debian package,
#     as PACKAGE:ARCH (= VERSION), that holds a tool, a library or a file
#     that went into the packages: each home's compiler, its internals and
#     its C and C++ libraries, the binutils, the packing and signing tools
#     (dd and rpmbuild among them), and the manifests' (makepkg, which
#     writes the .SRCINFO, and msiinfo, dpkg-deb and readelf, which read
#     the codes and the libraries that they name), with the libraries
#     they load
#
# buildinfo_write(FILE) writes it; it reads version, commit, epoch, command,
# build (the homes' trees below it), packed (the homes packed) and made
# (the files they and the source archive made).
# buildinfo_read(FILE PREFIX) sets PREFIX_FIELD to each field's values.
# buildinfo_depends(OUT PACKAGE...) sets OUT to this machine's lines for the
# packages named, "PACKAGE (not installed)" for those it lacks, and
# buildinfo_architecture(OUT) to its architecture.

# The variables of the environment that it records.
set(buildinfo_environment LANG LC_ALL TZ)

function(buildinfo_depends out)
  set(lines)
  find_program(DPKG_QUERY dpkg-query)
  foreach(package IN LISTS ARGN)
    set(version)
    if(DPKG_QUERY)
      execute_process(COMMAND ${DPKG_QUERY} -W -f=\${Version} ${package}
        OUTPUT_VARIABLE version ERROR_QUIET)
    endif()
    if(version)
      list(APPEND lines "${package} (= ${version})")
    else()
      list(APPEND lines "${package} (not installed)")
    endif()
  endforeach()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# The files of every packed home, of the packing and of the manifests that
# go into the bytes.
function(buildinfo_files out)
  set(files)
  foreach(home IN LISTS packed)
    # The compilers as configure found them, and the tools of the cache.
    file(GLOB found ${build}/${home}/CMakeFiles/*/CMakeCXXCompiler.cmake
      ${build}/${home}/CMakeFiles/*/CMakeRCCompiler.cmake)
    foreach(settings IN LISTS found)
      include(${settings})
    endforeach()
    file(STRINGS ${build}/${home}/CMakeCache.txt line REGEX "^CMAKE_STRIP:[A-Z]+=")
    string(REGEX REPLACE "^[^=]*=" "" CMAKE_STRIP "${line}")
    foreach(path ${CMAKE_CXX_COMPILER} ${CMAKE_AR} ${CMAKE_RANLIB} ${CMAKE_STRIP} ${CMAKE_LINKER} ${CMAKE_RC_COMPILER})
      if(IS_ABSOLUTE "${path}")
        list(APPEND files ${path})
      endif()
    endforeach()
    set(compiler ${CMAKE_CXX_COMPILER})
    foreach(ask -print-prog-name=cc1plus -print-prog-name=collect2 -print-prog-name=as
        -print-file-name=libc.so.6 -print-file-name=libc.a -print-file-name=libc_nonshared.a
        -print-file-name=libstdc++.a -print-file-name=libgcc.a -print-file-name=libgcc_eh.a
        -print-file-name=Scrt1.o -print-file-name=rcrt1.o -print-file-name=crtbeginS.o
        -print-file-name=libmsvcrt.a -print-file-name=libkernel32.a -print-file-name=crt2.o
        -print-file-name=libwinpthread.a)
      execute_process(COMMAND ${compiler} ${ask} OUTPUT_VARIABLE path
        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(ask MATCHES "prog-name" AND path AND NOT IS_ABSOLUTE "${path}")
        unset(found)
        find_program(found ${path} NO_CACHE)
        set(path ${found})
      endif()
      if(IS_ABSOLUTE "${path}" AND EXISTS "${path}")
        list(APPEND files ${path})
      endif()
    endforeach()
  endforeach()
  set(packers ${CMAKE_COMMAND} ${CMAKE_CPACK_COMMAND})
  # The channels' tools whose output goes into their manifests.
  include(${source}/packaging/channels/list.cmake)
  channels_list(${source} channels)
  set(shaping)
  foreach(channel IN LISTS channels)
    channel_facts(${source} ${channel})
    foreach(tool IN LISTS channel_tools)
      if(tool MATCHES "^[^:]+:([^:]+):[^:]+:shapes$")
        list(APPEND shaping ${CMAKE_MATCH_1})
      endif()
    endforeach()
  endforeach()
  foreach(tool gzip dd dpkg-shlibdeps rpmbuild wixl msibuild faketime fakeroot git osslsigncode ${shaping})
    unset(found)
    find_program(found ${tool} NO_CACHE)
    if(found)
      list(APPEND packers ${found})
    endif()
  endforeach()
  list(APPEND files ${packers})
  # rpmbuild's own settings (rpm-common), which shape every .rpm.
  unset(found)
  find_program(found rpmbuild NO_CACHE)
  if(found)
    execute_process(COMMAND ${found} --eval "%{_rpmconfigdir}" OUTPUT_VARIABLE dir OUTPUT_STRIP_TRAILING_WHITESPACE)
    foreach(file ${dir}/macros ${dir}/rpmrc)
      if(IS_ABSOLUTE "${file}" AND EXISTS "${file}")
        list(APPEND files ${file})
      endif()
    endforeach()
  endif()
  # The libraries the packing tools load, such as libarchive, zlib, libgcab.
  find_program(LDD ldd)
  if(LDD)
    foreach(tool IN LISTS packers)
      execute_process(COMMAND ${LDD} ${tool} OUTPUT_VARIABLE loaded ERROR_QUIET)
      string(REGEX MATCHALL "=> /[^ ]+" loaded "${loaded}")
      list(TRANSFORM loaded REPLACE "^=> " "")
      list(APPEND files ${loaded})
    endforeach()
  endif()
  set(real)
  foreach(file IN LISTS files)
    file(REAL_PATH ${file} file)
    list(APPEND real ${file})
  endforeach()
  list(REMOVE_DUPLICATES real)
  set(${out} "${real}" PARENT_SCOPE)
endfunction()

# The Debian packages that hold FILES; dpkg knows a merged /usr's files by
# their old paths too.
function(buildinfo_packages out)
  set(paths)
  foreach(file IN LISTS ARGN)
    list(APPEND paths ${file})
    if(file MATCHES "^/usr(/(bin|sbin|lib[^/]*)/.*)$")
      list(APPEND paths ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(packages)
  find_program(DPKG_QUERY dpkg-query)
  if(DPKG_QUERY)
    execute_process(COMMAND ${DPKG_QUERY} -S ${paths} OUTPUT_VARIABLE owners ERROR_QUIET)
    # PACKAGE[, PACKAGE...]: PATH, and diversions, which name no owner.
    string(REGEX REPLACE "(^|\n)diversion [^\n]*" "" owners "${owners}")
    string(REGEX MATCHALL "(^|\n)[^:\n/][^\n]*: /" owners "${owners}")
    foreach(owner IN LISTS owners)
      string(REGEX REPLACE "^\n?(.*): /$" "\\1" owner "${owner}")
      string(REPLACE ", " ";" owner "${owner}")
      list(APPEND packages ${owner})
    endforeach()
  endif()
  list(REMOVE_DUPLICATES packages)
  list(SORT packages)
  set(${out} "${packages}" PARENT_SCOPE)
endfunction()

# The build machine's architecture, as Debian names it where it can.
function(buildinfo_architecture out)
  find_program(DPKG dpkg)
  set(arch ${CMAKE_HOST_SYSTEM_PROCESSOR})
  if(DPKG)
    execute_process(COMMAND ${DPKG} --print-architecture OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  set(${out} ${arch} PARENT_SCOPE)
endfunction()

function(buildinfo_write file)
  buildinfo_files(files)
  buildinfo_packages(packages ${files})
  buildinfo_depends(depends ${packages})
  buildinfo_architecture(arch)
  set(text "Format: 1\n")
  string(APPEND text "Source: ${project_name}\n")
  string(APPEND text "Version: ${version}\n")
  string(APPEND text "Commit: ${commit}\n")
  string(APPEND text "Source-Date-Epoch: ${epoch}\n")
  string(APPEND text "Command: ${command}\n")
  string(APPEND text "Homes: ${packed}\n")
  foreach(name IN LISTS made)
    string(APPEND text "File: ${name}\n")
  endforeach()
  foreach(home IN LISTS packed)
    file(STRINGS ${build}/${home}/package_files.txt files)
    string(APPEND text "Home-Files: ${home} ${files}\n")
  endforeach()
  string(APPEND text "Build-Architecture: ${arch}\n")
  string(APPEND text "CMake: ${CMAKE_VERSION}\n")
  foreach(name IN LISTS buildinfo_environment)
    if(DEFINED ENV{${name}})
      string(APPEND text "Environment: ${name}=$ENV{${name}}\n")
    endif()
  endforeach()
  foreach(line IN LISTS depends)
    string(APPEND text "Installed-Build-Depends: ${line}\n")
  endforeach()
  string(REPLACE ";" " " text "${text}")
  file(WRITE ${file} "${text}")
endfunction()

function(buildinfo_read file prefix)
  file(STRINGS ${file} lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z-]+): (.*)$")
      string(REPLACE "-" "_" field "${CMAKE_MATCH_1}")
      list(APPEND ${prefix}_${field} "${CMAKE_MATCH_2}")
      set(${prefix}_${field} "${${prefix}_${field}}" PARENT_SCOPE)
    endif()
  endforeach()
endfunction()
