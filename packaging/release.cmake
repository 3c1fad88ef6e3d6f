# The release in one command, run at the top of a clean checkout:
#   cmake [-D TAG=vVERSION] -P packaging/release.cmake
# Builds and tests every home with its workflow preset, in fresh trees, so
# that nothing of a home is packed before its tests pass; then packs each
# home, makes the source archive, and leaves exactly the packages, the source
# archive and their SHA256SUMS in build/release/. With TAG, the tag must name
# the project's version. Stops at the first home that fails, naming it.

cmake_minimum_required(VERSION 3.25)
get_filename_component(source ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
set(build ${source}/build)
set(out ${build}/release)
# Every home is tested; the Clang build of Windows is not packed, the GCC
# one is.
set(homes dev windows-x64 windows-x64-clang linux-arm64 linux-s390x)
set(packed dev windows-x64 linux-arm64 linux-s390x)

function(run what)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${source} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "The release stopped: ${what} failed")
  endif()
endfunction()

# A release is of a commit: packages built from edits would not match the
# source archive, which holds the commit's files.
execute_process(COMMAND git status --porcelain --untracked-files=no WORKING_DIRECTORY ${source}
  OUTPUT_VARIABLE changed RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "The release is made at the top of a git checkout, and ${source} is none")
elseif(changed)
  message(FATAL_ERROR "The work tree differs from the last commit; commit or stash first:\n${changed}")
endif()

file(REMOVE_RECURSE ${out} ${build}/release-packages)
foreach(home IN LISTS homes)
  file(REMOVE_RECURSE ${build}/${home})
endforeach()

# The version, as project() sets it.
run("configuring dev" ${CMAKE_COMMAND} --preset dev)
file(STRINGS ${build}/dev/CPackConfig.cmake version REGEX "^set\\(CPACK_PACKAGE_VERSION \"")
string(REGEX REPLACE "^set\\(CPACK_PACKAGE_VERSION \"([^\"]*)\"\\)$" "\\1" version "${version}")
if(DEFINED TAG AND NOT TAG STREQUAL "v${version}")
  message(FATAL_ERROR "The tag ${TAG} is not v${version}, the version in project()")
endif()

foreach(home IN LISTS homes)
  message(STATUS "Release ${version}: building and testing ${home} in build/${home}")
  run("the home ${home}" ${CMAKE_COMMAND} --workflow --preset ${home})
endforeach()

file(MAKE_DIRECTORY ${out})
foreach(home IN LISTS packed)
  message(STATUS "Release ${version}: packing ${home}")
  set(dir ${build}/release-packages/${home})
  run("packing ${home}" ${CMAKE_CPACK_COMMAND} --config ${build}/${home}/CPackConfig.cmake -C Release -B ${dir})
  file(GLOB made LIST_DIRECTORIES false ${dir}/*)
  file(COPY ${made} DESTINATION ${out})
endforeach()
message(STATUS "Release ${version}: making the source archive")
run("the source archive" ${CMAKE_CPACK_COMMAND} --config ${build}/dev/CPackSourceConfig.cmake
  -B ${build}/release-packages/source)
file(COPY ${build}/release-packages/source/duplicates_simple-${version}.tar.gz DESTINATION ${out})

set(want
  duplicates_simple-${version}.tar.gz
  duplicates-simple_${version}_amd64.deb
  duplicates-simple_${version}_arm64.deb
  duplicates-simple_${version}_s390x.deb
  duplicates_simple-${version}-linux-x86_64.tar.gz
  duplicates_simple-${version}-linux-aarch64.tar.gz
  duplicates_simple-${version}-linux-s390x.tar.gz
  duplicates_simple-${version}-windows-x86_64.zip
  duplicates_simple-${version}-windows-x86_64.msi)
list(SORT want)
file(GLOB files LIST_DIRECTORIES false RELATIVE ${out} ${out}/*)
list(SORT files)
if(NOT files STREQUAL want)
  list(JOIN files "\n  " got)
  list(JOIN want "\n  " should)
  message(FATAL_ERROR "${out} holds\n  ${got}\nand should hold\n  ${should}")
endif()

# As sha256sum writes them, for sha256sum -c.
set(sums)
foreach(file IN LISTS files)
  file(SHA256 ${out}/${file} sum)
  string(APPEND sums "${sum}  ${file}\n")
endforeach()
file(WRITE ${out}/SHA256SUMS "${sums}")
message(STATUS "Release ${version}: ${out} holds the packages, the source archive and SHA256SUMS")
