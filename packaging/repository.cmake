# The apt and RPM repositories of every published release, in one command:
#   cmake -D RELEASES=DIR -D SIGN=FINGERPRINT -D URL=BASE -P packaging/repository.cmake
# DIR holds one folder per release, as downloaded: its SHA256SUMS, its
# BUILDINFO and any of its .deb and .rpm files, each checked against that
# SHA256SUMS before anything is written. BASE is the address that
# build/repository/ will be served from. Writes build/repository/ with
#   deb/    an apt repository (apt-ftparchive): pool/main/ and the suite
#           stable, component main, of every Debian architecture there,
#           signed by InRelease and Release.gpg
#   rpm/    a dnf and zypper repository (createrepo_c), repodata/repomd.xml
#           signed by repomd.xml.asc
#   the public key, duplicates-simple.sources (deb822, Signed-By) for apt
#   and duplicates-simple.repo (gpgcheck and repo_gpgcheck) for dnf and
#   zypper, both naming BASE.
# The same input gives the same bytes: every time in them is the newest
# release's Source-Date-Epoch (sign.cmake for the signatures' time).

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/arguments.cmake")
check_arguments("The repositories" RELEASES SIGN URL)
get_filename_component(source ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
set(out ${source}/build/repository)
set(scratch ${source}/build/repository-work)
include(${CMAKE_CURRENT_LIST_DIR}/facts.cmake)
set(signing_what "The repositories")
include(${CMAKE_CURRENT_LIST_DIR}/sign.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/lock.cmake)
lock_checkout("The repositories" "${source}")

if(NOT DEFINED RELEASES OR NOT DEFINED SIGN OR NOT DEFINED URL)
  message(FATAL_ERROR "usage: cmake -D RELEASES=DIR -D SIGN=FINGERPRINT -D URL=BASE -P packaging/repository.cmake")
endif()
check_release_url(URL "${URL}")
string(REGEX REPLACE "/+$" "" base "${URL}")
get_filename_component(releases ${RELEASES} ABSOLUTE)
if(NOT IS_DIRECTORY ${releases})
  message(FATAL_ERROR "RELEASES names no directory: ${RELEASES}")
endif()
foreach(tool apt-ftparchive:apt-utils createrepo_c:createrepo-c gzip:gzip)
  string(REPLACE ":" ";" tool ${tool})
  list(GET tool 0 program)
  list(GET tool 1 package)
  string(MAKE_C_IDENTIFIER ${program} var)
  find_program(${var} ${program})
  if(NOT ${var})
    message(FATAL_ERROR "The repositories need ${program} (${package})")
  endif()
endforeach()

# Every release's files against its SHA256SUMS; every file there must be
# listed, and a name is a plain file name.
file(GLOB folders LIST_DIRECTORIES true ${releases}/*)
set(debs)
set(rpms)
set(epoch 0)
set(versions)
foreach(folder IN LISTS folders)
  if(NOT IS_DIRECTORY ${folder})
    continue()
  endif()
  if(NOT EXISTS ${folder}/SHA256SUMS OR NOT EXISTS ${folder}/BUILDINFO)
    message(FATAL_ERROR "${folder} holds no SHA256SUMS and BUILDINFO of a release")
  endif()
  file(STRINGS ${folder}/SHA256SUMS lines)
  set(listed)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "${sha256sums_line}")
      message(FATAL_ERROR "${folder}/SHA256SUMS: not a line of sha256sum for a file of its own: ${line}")
    endif()
    set(sum_${CMAKE_MATCH_2} ${CMAKE_MATCH_1})
    list(APPEND listed ${CMAKE_MATCH_2})
  endforeach()
  file(GLOB files LIST_DIRECTORIES true RELATIVE ${folder} ${folder}/*)
  foreach(name IN LISTS files)
    if(name STREQUAL "SHA256SUMS" OR name STREQUAL "SHA256SUMS.asc")
      continue()
    endif()
    if(NOT name IN_LIST listed OR IS_DIRECTORY ${folder}/${name})
      message(FATAL_ERROR "${folder}/${name} is no file that its SHA256SUMS names; nothing was written")
    endif()
    file(SHA256 ${folder}/${name} actual)
    if(NOT actual STREQUAL sum_${name})
      message(FATAL_ERROR "${folder}/${name} is not as its SHA256SUMS says; nothing was written")
    endif()
    if(name MATCHES "\\.deb$")
      list(APPEND debs ${folder}/${name})
    elseif(name MATCHES "\\.rpm$")
      list(APPEND rpms ${folder}/${name})
    endif()
  endforeach()
  foreach(name IN LISTS listed)
    unset(sum_${name})
  endforeach()
  file(STRINGS ${folder}/BUILDINFO time REGEX "^Source-Date-Epoch: [0-9]+$")
  file(STRINGS ${folder}/BUILDINFO version REGEX "^Version: ")
  string(REGEX REPLACE "^[^:]*: " "" time "${time}")
  string(REGEX REPLACE "^[^:]*: " "" version "${version}")
  if(NOT time)
    message(FATAL_ERROR "${folder}/BUILDINFO names no Source-Date-Epoch")
  endif()
  if(time GREATER epoch)
    set(epoch ${time})
  endif()
  list(APPEND versions ${version})
endforeach()
if(NOT debs OR NOT rpms)
  message(FATAL_ERROR "${releases} holds no release with a .deb and an .rpm")
endif()
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
signing_openpgp()

file(REMOVE_RECURSE ${out} ${scratch})
file(MAKE_DIRECTORY ${out}/deb/pool/main ${out}/rpm ${scratch})
function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed ERROR_VARIABLE log)
  if(failed)
    message(FATAL_ERROR "The repositories stopped: ${what} failed:\n${log}")
  endif()
endfunction()

# The apt repository. Packages are listed in the order of their file names,
# one apt-ftparchive run each, whatever order a directory lists them in.
set(architectures)
foreach(deb IN LISTS debs)
  get_filename_component(name ${deb} NAME)
  if(EXISTS ${out}/deb/pool/main/${name})
    message(FATAL_ERROR "${name} is in two releases")
  endif()
  file(COPY_FILE ${deb} ${out}/deb/pool/main/${name})
  if(NOT name MATCHES "_([a-z0-9]+)\\.deb$")
    message(FATAL_ERROR "${name} is not named for its Debian architecture")
  endif()
  list(APPEND architectures ${CMAKE_MATCH_1})
  list(APPEND arch_${CMAKE_MATCH_1} ${name})
endforeach()
list(REMOVE_DUPLICATES architectures)
list(SORT architectures)
set(suite ${out}/deb/dists/stable)
foreach(arch IN LISTS architectures)
  list(SORT arch_${arch})
  set(index)
  foreach(name IN LISTS arch_${arch})
    set(one ${scratch}/${name}.d)
    file(MAKE_DIRECTORY ${one}/pool/main)
    file(CREATE_LINK ${out}/deb/pool/main/${name} ${one}/pool/main/${name} COPY_ON_ERROR)
    execute_process(COMMAND ${apt_ftparchive} packages pool/main WORKING_DIRECTORY ${one}
      OUTPUT_VARIABLE stanza RESULT_VARIABLE failed ERROR_VARIABLE log)
    if(failed OR NOT stanza)
      message(FATAL_ERROR "apt-ftparchive could not read ${name}:\n${log}")
    endif()
    string(APPEND index "${stanza}")
  endforeach()
  set(dir ${suite}/main/binary-${arch})
  file(WRITE ${dir}/Packages "${index}")
  run("gzip" ${gzip} -9nk ${dir}/Packages)
endforeach()
string(REPLACE ";" " " names "${architectures}")
execute_process(COMMAND ${apt_ftparchive}
    -o APT::FTPArchive::Release::Origin=duplicates_simple -o APT::FTPArchive::Release::Label=duplicates_simple
    -o APT::FTPArchive::Release::Suite=stable -o APT::FTPArchive::Release::Codename=stable
    -o "APT::FTPArchive::Release::Architectures=${names}" -o APT::FTPArchive::Release::Components=main
    -o "APT::FTPArchive::Release::Description=duplicates_simple's releases"
    release .
  WORKING_DIRECTORY ${suite} OUTPUT_VARIABLE release RESULT_VARIABLE failed ERROR_VARIABLE log)
if(failed)
  message(FATAL_ERROR "apt-ftparchive release failed:\n${log}")
endif()
# apt-ftparchive dates the Release file by the clock.
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(REGEX REPLACE "(^|\n)Date: [^\n]*" "\\1Date: ${date}" release "${release}")
file(WRITE ${suite}/Release "${release}")
signing_gpg(--local-user ${SIGN}! --armor --output ${suite}/Release.gpg --detach-sign ${suite}/Release)
signing_gpg(--local-user ${SIGN}! --output ${suite}/InRelease --clearsign ${suite}/Release)

# The RPM repository: the files' times and the metadata's are the epoch's.
foreach(rpm IN LISTS rpms)
  get_filename_component(name ${rpm} NAME)
  if(EXISTS ${out}/rpm/${name})
    message(FATAL_ERROR "${name} is in two releases")
  endif()
  file(COPY_FILE ${rpm} ${out}/rpm/${name})
  run("touch" touch -d @${epoch} ${out}/rpm/${name})
endforeach()
run("createrepo_c" ${createrepo_c} --quiet --no-database --general-compress-type=gz --revision ${epoch}
  --set-timestamp-to-revision --workers 1 ${out}/rpm)
signing_gpg(--local-user ${SIGN}! --armor --output ${out}/rpm/repodata/repomd.xml.asc
  --detach-sign ${out}/rpm/repodata/repomd.xml)

# The key and each package manager's own file that names the repository.
signing_key(${out})
file(WRITE ${out}/duplicates-simple.sources "Types: deb
URIs: ${base}/deb
Suites: stable
Components: main
Signed-By: /etc/apt/keyrings/${signing_key_file}
")
file(WRITE ${out}/duplicates-simple.repo "[duplicates-simple]
name=duplicates_simple
baseurl=${base}/rpm
type=rpm-md
enabled=1
autorefresh=1
gpgcheck=1
repo_gpgcheck=1
gpgkey=${base}/${signing_key_file}
")
file(REMOVE_RECURSE ${scratch})
list(REMOVE_DUPLICATES versions)
string(REPLACE ";" ", " versions "${versions}")
message(STATUS "The repositories of ${versions} for ${base}/: ${out}")
