# Checks the source archive as `make distcheck` would: makes it as
# package_source does, wants exactly the files of the last commit in it under
# duplicates_simple-VERSION/, each root's with the mode git records and
# every directory 0755; unpacks it where no git checkout is around, under a
# path with a space, "+" and "(", and configures, builds and runs the plain
# case there with this tree's tools. Then makes the archive again from the
# unpacked tree, with a second build tree beside the first, and wants the
# same entries (no build tree goes into it), each root's, every directory
# 0755 and every file 0644 or 0755. WINE_PREFIX, where the tree under check
# runs its tests under Wine, is its prefix, which the unpacked tree's tests
# use in place of one of their own.
# cmake -D BUILD=... -D SOURCE=... -D WORK=... -D GIT=... -D NAME=... -D GENERATOR=...
#       [-D PLATFORM=...] -D CONFIG=... -D SETTINGS=... [-D WINE_PREFIX=...] -P check_source_archive.cmake
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(failed)
    message(FATAL_ERROR "${ARGN} failed:\n${log}")
  endif()
endfunction()

# Fails unless the lists have the same items, naming those that differ.
function(same got want what)
  set(extra ${${got}})
  set(missing ${${want}})
  if(missing)
    list(REMOVE_ITEM extra ${${want}})
  endif()
  if(${got})
    list(REMOVE_ITEM missing ${${got}})
  endif()
  if(extra OR missing)
    message(FATAL_ERROR "${what}\nMore: ${extra}\nMissing: ${missing}")
  endif()
endfunction()

# The entries of an archive, as a list.
function(entries archive out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${archive} OUTPUT_VARIABLE listed COMMAND_ERROR_IS_FATAL ANY)
  string(STRIP "${listed}" listed)
  string(REPLACE "\n" ";" listed "${listed}")
  set(${out} ${listed} PARENT_SCOPE)
endfunction()

# Fails, saying WHAT, unless every entry of the archive is root's (by name,
# or by id where it names none) and every directory 0755; every file 0644
# or 0755 (KIND any), or (KIND git) 0755 where the programs that follow
# name it and 0644 where not. The listing is libarchive's: mode, links,
# owner, group, size, the date in three words, name.
function(sound archive what kind)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar tvf ${archive} OUTPUT_VARIABLE listed COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE "\n$" "" listed "${listed}")
  string(REPLACE "\n" ";" listed "${listed}")
  set(odd)
  foreach(line IN LISTS listed)
    if(NOT line MATCHES "^([-d][-rwx]+) +[0-9]+ +(root|0) +(root|0) +[0-9]+ +[^ ]+ +[^ ]+ +[^ ]+ ${NAME}/(.*)$")
      list(APPEND odd "${line}")
      continue()
    endif()
    set(mode ${CMAKE_MATCH_1})
    set(path ${CMAKE_MATCH_4})
    if(path MATCHES "/$")
      set(want drwxr-xr-x)
    elseif(kind STREQUAL "any")
      set(want "-rw-r--r--|-rwxr-xr-x")
    elseif(path IN_LIST ARGN)
      set(want -rwxr-xr-x)
    else()
      set(want -rw-r--r--)
    endif()
    if(NOT mode MATCHES "^(${want})$")
      list(APPEND odd "${line}")
    endif()
  endforeach()
  if(odd)
    list(JOIN odd "\n" odd)
    message(FATAL_ERROR "${what}\n${odd}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
set(unpacked "${WORK}/c++ (y)")
file(MAKE_DIRECTORY ${unpacked})
run(${CMAKE_CPACK_COMMAND} --config ${BUILD}/CPackSourceConfig.cmake -B ${WORK})
set(archive ${WORK}/${NAME}.tar.gz)
file(GLOB made LIST_DIRECTORIES false RELATIVE ${WORK} ${WORK}/*)
if(NOT made STREQUAL "${NAME}.tar.gz")
  message(FATAL_ERROR "Not exactly ${NAME}.tar.gz: ${made}")
endif()

entries(${archive} listed)
execute_process(COMMAND ${GIT} -c core.quotepath=off ls-tree -r --name-only --full-tree HEAD WORKING_DIRECTORY ${SOURCE}
  OUTPUT_VARIABLE tracked COMMAND_ERROR_IS_FATAL ANY)
string(STRIP "${tracked}" tracked)
string(REPLACE "\n" ";" tracked "${tracked}")
set(files)
foreach(entry IN LISTS listed)
  if(NOT entry MATCHES "^${NAME}/")
    message(FATAL_ERROR "Outside ${NAME}/ in the archive: ${entry}")
  elseif(NOT entry MATCHES "/$")
    string(REGEX REPLACE "^${NAME}/" "" entry "${entry}")
    list(APPEND files ${entry})
  endif()
endforeach()
same(files tracked "The archive is not the files of the last commit.")
execute_process(COMMAND ${GIT} -c core.quotepath=off ls-tree -r --full-tree HEAD WORKING_DIRECTORY ${SOURCE}
  OUTPUT_VARIABLE modes COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "(^|\n)100755 blob [0-9a-f]+\t[^\n]+" programs "${modes}")
list(TRANSFORM programs REPLACE "^\n?100755 blob [0-9a-f]+\t" "")
sound(${archive} "Entries of the archive that are not root's with the modes git records:" git ${programs})
list(LENGTH files count)
list(LENGTH programs run)
message("${NAME}.tar.gz: the ${count} files of the last commit, root's, ${run} of them programs as git records")

# Git looks no further up than WORK, so the unpacked tree is in no checkout.
set(tree ${unpacked}/${NAME})
set(ENV{GIT_CEILING_DIRECTORIES} ${WORK})
run(${CMAKE_COMMAND} -E chdir ${unpacked} ${CMAKE_COMMAND} -E tar xf ${archive})
file(READ ${SETTINGS} settings)
string(REPLACE "${SOURCE}/" "${tree}/" settings "${settings}")
file(WRITE ${WORK}/settings.cmake "${settings}")
set(configure -G ${GENERATOR} -C ${WORK}/settings.cmake -DCMAKE_BUILD_TYPE=${CONFIG})
if(PLATFORM)
  list(APPEND configure -A ${PLATFORM})
endif()
if(WINE_PREFIX)
  list(APPEND configure -DWINE_PREFIX=${WINE_PREFIX})
endif()
run(${CMAKE_COMMAND} -S ${tree} -B ${tree}/build ${configure})
run(${CMAKE_COMMAND} --build ${tree}/build --config ${CONFIG})
run(${CMAKE_CTEST_COMMAND} --test-dir ${tree}/build -C ${CONFIG} -R "^plain$" --no-tests=error --output-on-failure)
message("${NAME}: configured, built and ran the plain case outside git")

run(${CMAKE_COMMAND} -S ${tree} -B ${tree}/build-debug -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=OFF)
run(${CMAKE_CPACK_COMMAND} --config ${tree}/build/CPackSourceConfig.cmake -B ${WORK}/again)
entries(${WORK}/again/${NAME}.tar.gz again)
same(again listed "Made again outside git, the archive has other entries.")
sound(${WORK}/again/${NAME}.tar.gz "Made again outside git, the archive has entries that are not root's, 0755 or 0644:" any)
message("${NAME}.tar.gz: the same entries made again outside git, beside two build trees, root's, 0755 or 0644")
