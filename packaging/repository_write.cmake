# Writes the repositories that repository.cmake has checked the input of:
#   cmake -D PLAN=FILE -D INTO=DIR -D WORK=DIR -P packaging/repository_write.cmake
# PLAN sets what repository.cmake found: the checked .deb and .rpm files,
# the newest release's epoch, the keys of SIGN and their gpg arguments
# (users) and the signatures' time. Writes INTO, with WORK for scratch:
#   deb/    an apt repository (apt-ftparchive): pool/main/ and the suite
#           stable, component main, of every Debian architecture there,
#           its indices also by hash, signed by InRelease and Release.gpg
#   rpm/    a dnf and zypper repository (createrepo_c), repodata/repomd.xml
#           signed by repomd.xml.asc
#   the public keys, PACKAGE.sources (deb822, Signed-By) for apt and
#   PACKAGE.repo (gpgcheck and repo_gpgcheck) for dnf and zypper, both
#   naming the address base; the repositories are named for the project.
# Every signature is made by each key of SIGN.

cmake_minimum_required(VERSION 3.25)
include(${PLAN})
include(${CMAKE_CURRENT_LIST_DIR}/facts.cmake)
get_filename_component(source ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
project_facts(${source})
include(${CMAKE_CURRENT_LIST_DIR}/sign.cmake)
set(out ${INTO})
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
file(MAKE_DIRECTORY ${out}/deb/pool/main ${out}/rpm ${WORK})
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
  get_filename_component(name "${deb}" NAME)
  file(COPY_FILE "${deb}" ${out}/deb/pool/main/${name})
  string(REGEX MATCH "_([a-z0-9]+)\\.deb$" arch "${name}")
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
    set(one ${WORK}/${name}.d)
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
# The Release file dated by the epoch; every index also under by-hash/, as
# its Acquire-By-Hash says, so that apt, which then fetches the indices by
# their hashes, never mixes those of two versions of the repository.
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
execute_process(COMMAND ${apt_ftparchive}
    -o APT::FTPArchive::Release::Origin=${project_name} -o APT::FTPArchive::Release::Label=${project_name}
    -o APT::FTPArchive::Release::Suite=stable -o APT::FTPArchive::Release::Codename=stable
    -o "APT::FTPArchive::Release::Architectures=${names}" -o APT::FTPArchive::Release::Components=main
    -o "APT::FTPArchive::Release::Description=${project_name}'s releases"
    -o "APT::FTPArchive::Release::Date=${date}" -o APT::FTPArchive::DoByHash=true
    release .
  WORKING_DIRECTORY ${suite} OUTPUT_VARIABLE release RESULT_VARIABLE failed ERROR_VARIABLE log)
if(failed)
  message(FATAL_ERROR "apt-ftparchive release failed:\n${log}")
endif()
file(WRITE ${suite}/Release "${release}")
signing_gpg(${users} --armor --output ${suite}/Release.gpg --detach-sign ${suite}/Release)
signing_gpg(${users} --output ${suite}/InRelease --clearsign ${suite}/Release)

# The RPM repository: the files' times and the metadata's are the epoch's.
foreach(rpm IN LISTS rpms)
  get_filename_component(name "${rpm}" NAME)
  file(COPY_FILE "${rpm}" ${out}/rpm/${name})
  run("touch" touch -d @${epoch} ${out}/rpm/${name})
endforeach()
run("createrepo_c" ${createrepo_c} --quiet --no-database --general-compress-type=gz --revision ${epoch}
  --set-timestamp-to-revision --workers 1 ${out}/rpm)
signing_gpg(${users} --armor --output ${out}/rpm/repodata/repomd.xml.asc
  --detach-sign ${out}/rpm/repodata/repomd.xml)

# The keys and each package manager's own file that names the repository.
# dnf keeps its metadata for 48 hours unless told: 6 hours lets a plain
# dnf upgrade see a new version the same day, yet fetches little.
# zypper reads no metadata_expire; autorefresh=1 refreshes it within its
# repo.refresh.delay, minutes.
signing_key(${out})
file(WRITE ${out}/${package}.sources "Types: deb
URIs: ${base}/deb
Suites: stable
Components: main
Signed-By: /etc/apt/keyrings/${signing_key_file}
")
file(WRITE ${out}/${package}.repo "[${package}]
name=${project_name}
baseurl=${base}/rpm
type=rpm-md
enabled=1
autorefresh=1
metadata_expire=6h
gpgcheck=1
repo_gpgcheck=1
gpgkey=${base}/${signing_key_file}
")
