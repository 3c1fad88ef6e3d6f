# The manifests of the channels through which users install, written from
# the release's very files into the same directory:
#   cmake -D DIR=build/release -D URL=BASE -P packaging/channels.cmake
# BASE is the address of the directory that the files will be downloaded
# from, https:// (or file:// for a trial here); every address below is BASE
# and a file's name, every hash that file's, and the product codes are read
# from the .msi files themselves. The project's page is project()'s
# HOMEPAGE_URL, as the packages name it.
# - winget: NAME.yaml, NAME.installer.yaml, NAME.locale.en-US.yaml, for
#   winget install --manifest, and for winget's own repository;
# - Scoop: duplicates_simple.json, for a bucket of the project's own;
# - Homebrew: duplicates_simple.rb, for a tap of the project's own, built
#   from the source archive;
# - Arch: PKGBUILD and SRCINFO, the .SRCINFO that makepkg --printsrcinfo
#   writes of it, for the AUR, built from the source archive (named without
#   its dot, which a GitHub release would drop); its depends are the
#   packages of the libraries that the amd64 .deb's program needs.
# A channel whose files are not in DIR is left out, and named.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/arguments.cmake)
check_arguments("The manifests" DIR URL)
get_filename_component(source ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
include(${CMAKE_CURRENT_LIST_DIR}/facts.cmake)
project_facts(${source})
if(NOT DEFINED DIR OR NOT DEFINED URL)
  message(FATAL_ERROR "usage: cmake -D DIR=DIR -D URL=BASE -P packaging/channels.cmake")
endif()
check_release_url(URL "${URL}")
set(base ${URL})
if(NOT base MATCHES "/$")
  string(APPEND base "/")
endif()
check_release_url("project()'s HOMEPAGE_URL" "${homepage}")
set(name ${project_name})
# winget's identifier: the publisher's words, as Publisher names them, each
# with a capital and without the article, then the package's name.
string(REGEX REPLACE "^[Tt]he " "" words "${vendor}")
string(REGEX MATCHALL "[A-Za-z0-9]+" words "${words}")
set(winget_publisher)
foreach(word IN LISTS words)
  string(SUBSTRING ${word} 0 1 first)
  string(SUBSTRING ${word} 1 -1 rest)
  string(TOUPPER ${first} first)
  string(APPEND winget_publisher ${first}${rest})
endforeach()
set(winget_id ${winget_publisher}.${name})
set(archive ${name}-${version}.tar.gz)
set(left_out)

# A file of the release: its address and its hash, or empty where it is not
# in DIR.
function(release_file file)
  if(EXISTS ${DIR}/${file})
    file(SHA256 ${DIR}/${file} sum)
    set(url_${file} ${base}${file} PARENT_SCOPE)
    set(sha256_${file} ${sum} PARENT_SCOPE)
    set(have_${file} ON PARENT_SCOPE)
  else()
    set(have_${file} OFF PARENT_SCOPE)
  endif()
endfunction()

# The Windows packages, as winget and Scoop name their architectures.
set(windows x64:x86_64 x86:x86 arm64:aarch64)
set(zips)
set(msis)
foreach(pair IN LISTS windows)
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 arch)
  list(GET pair 1 cpu)
  set(stem ${name}-${version}-windows-${cpu})
  release_file(${stem}.zip)
  release_file(${stem}.msi)
  if(have_${stem}.zip)
    list(APPEND zips ${arch}:${stem})
  endif()
  if(have_${stem}.msi)
    list(APPEND msis ${arch}:${stem})
  endif()
endforeach()

# The ProductCode, UpgradeCode and ProductVersion of an .msi, read from its
# Property table; the version must be the project's.
find_program(MSIINFO msiinfo)
function(msi_codes msi)
  if(NOT MSIINFO)
    message(FATAL_ERROR "The winget manifests need msiinfo (msitools) to read the .msi files' codes")
  endif()
  execute_process(COMMAND ${MSIINFO} export ${DIR}/${msi} Property
    OUTPUT_VARIABLE table COMMAND_ERROR_IS_FATAL ANY)
  foreach(code ProductCode UpgradeCode)
    if(NOT table MATCHES "(^|\n)${code}\t(\\{[0-9A-F-]+\\})")
      message(FATAL_ERROR "${msi} names no ${code}")
    endif()
    set(${code} ${CMAKE_MATCH_2} PARENT_SCOPE)
  endforeach()
  if(NOT table MATCHES "(^|\n)ProductVersion\t([^\r\n]+)")
    message(FATAL_ERROR "${msi} names no ProductVersion")
  endif()
  if(NOT CMAKE_MATCH_2 STREQUAL version)
    message(FATAL_ERROR "${msi} is of version ${CMAKE_MATCH_2}, not ${version}")
  endif()
  set(ProductVersion ${CMAKE_MATCH_2} PARENT_SCOPE)
endfunction()

# winget: the x64 and x86 .msi, machine-wide, and the .zip files as
# portable installers whose nested file is the .exe.
if(msis AND zips)
  # Each file first names its schema, of its own type and version, as
  # winget-pkgs' validation wants (SchemaHeaderNotFound).
  set(schema "# yaml-language-server: $schema=https://aka.ms/winget-manifest.TYPE.${winget_manifest_version}.schema.json")
  set(head "# winget manifest of ${name} ${version}, written by its release command\nPackageIdentifier: ${winget_id}\nPackageVersion: ${version}\n")
  set(tail "ManifestVersion: ${winget_manifest_version}\n")
  foreach(type version installer defaultLocale)
    string(REPLACE TYPE ${type} header_${type} "${schema}\n")
  endforeach()
  set(installers)
  foreach(entry IN LISTS msis)
    string(REPLACE ":" ";" entry "${entry}")
    list(GET entry 0 arch)
    list(GET entry 1 stem)
    msi_codes(${stem}.msi)
    string(TOUPPER ${sha256_${stem}.msi} sum)
    string(APPEND installers "- Architecture: ${arch}
  InstallerType: msi
  Scope: machine
  InstallerUrl: ${url_${stem}.msi}
  InstallerSha256: ${sum}
  ProductCode: '${ProductCode}'
  AppsAndFeaturesEntries:
  - ProductCode: '${ProductCode}'
    UpgradeCode: '${UpgradeCode}'
")
  endforeach()
  foreach(entry IN LISTS zips)
    string(REPLACE ":" ";" entry "${entry}")
    list(GET entry 0 arch)
    list(GET entry 1 stem)
    string(TOUPPER ${sha256_${stem}.zip} sum)
    string(APPEND installers "- Architecture: ${arch}
  InstallerType: zip
  NestedInstallerType: portable
  NestedInstallerFiles:
  - RelativeFilePath: ${stem}\\bin\\${name}.exe
    PortableCommandAlias: ${name}
  InstallerUrl: ${url_${stem}.zip}
  InstallerSha256: ${sum}
")
  endforeach()
  file(WRITE ${DIR}/${winget_id}.yaml "${header_version}${head}DefaultLocale: en-US\nManifestType: version\n${tail}")
  file(WRITE ${DIR}/${winget_id}.installer.yaml
    "${header_installer}${head}Commands:\n- ${name}\nInstallers:\n${installers}ManifestType: installer\n${tail}")
  file(WRITE ${DIR}/${winget_id}.locale.en-US.yaml "${header_defaultLocale}${head}PackageLocale: en-US
Publisher: ${vendor}
PackageName: ${name}
PackageUrl: ${homepage}
License: MIT
ShortDescription: ${summary}
Moniker: ${name}
ManifestType: defaultLocale
${tail}")
else()
  list(APPEND left_out "winget (needs the Windows .msi and .zip files)")
endif()

# Scoop: each .zip by architecture. Where the files are a GitHub release's,
# also how to follow the next: checkver reads the repository's latest
# release, and autoupdate gives its address with $version and its hash from
# its SHA256SUMS. Elsewhere nothing would tell a new version: neither.
set(scoop_arch_x64 64bit)
set(scoop_arch_x86 32bit)
set(scoop_arch_arm64 arm64)
if(zips)
  string(REPLACE "${version}" "$version" next "${base}")
  set(now)
  set(later)
  foreach(entry IN LISTS zips)
    string(REPLACE ":" ";" entry "${entry}")
    list(GET entry 0 arch)
    list(GET entry 1 stem)
    string(REPLACE "${version}" "$version" next_stem "${stem}")
    list(APPEND now "        \"${scoop_arch_${arch}}\": {
            \"url\": \"${url_${stem}.zip}\",
            \"hash\": \"${sha256_${stem}.zip}\",
            \"extract_dir\": \"${stem}\"
        }")
    list(APPEND later "            \"${scoop_arch_${arch}}\": {
                \"url\": \"${next}${next_stem}.zip\",
                \"extract_dir\": \"${next_stem}\"
            }")
  endforeach()
  list(JOIN now ",\n" now)
  list(JOIN later ",\n" later)
  set(follow)
  if(base MATCHES "^(https://github\\.com/[^/]+/[^/]+)/releases/download/[^/]+/$")
    set(follow ",
    \"checkver\": {
        \"github\": \"${CMAKE_MATCH_1}\"
    },
    \"autoupdate\": {
        \"architecture\": {
${later}
        },
        \"hash\": {
            \"url\": \"$baseurl/SHA256SUMS\"
        }
    }")
  endif()
  file(WRITE ${DIR}/${name}.json "{
    \"version\": \"${version}\",
    \"description\": \"${summary}\",
    \"homepage\": \"${homepage}\",
    \"license\": \"MIT\",
    \"architecture\": {
${now}
    },
    \"bin\": \"bin\\\\${name}.exe\"${follow}
}
")
else()
  list(APPEND left_out "Scoop (needs the Windows .zip files)")
endif()

# The packages of Arch that hold the libraries the program needs, read from
# the dynamic program of the amd64 .deb, x86_64 being Arch's own processor:
# Arch builds it with the same compiler and C library, later versions.
set(arch_package_libc.so.6 glibc)
set(arch_package_libm.so.6 glibc)
set(arch_package_libstdc++.so.6 gcc-libs)
set(arch_package_libgcc_s.so.1 gcc-libs)
set(deb ${package}_${version}_amd64.deb)
set(depends)
if(EXISTS ${DIR}/${deb})
  find_program(DPKG_DEB dpkg-deb)
  find_program(READELF readelf)
  if(NOT DPKG_DEB OR NOT READELF)
    message(FATAL_ERROR "The PKGBUILD's depends are read from ${deb}'s program, with dpkg-deb (dpkg) and readelf (binutils)")
  endif()
  set(unpacked ${DIR}/.deb-program)
  file(REMOVE_RECURSE ${unpacked})
  execute_process(COMMAND ${DPKG_DEB} -x ${DIR}/${deb} ${unpacked} COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${READELF} -dW ${unpacked}/usr/bin/${name} OUTPUT_VARIABLE dynamic COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${unpacked})
  string(REGEX MATCHALL "\\(NEEDED\\)[^[\n]*\\[[^]\n]+\\]" needed "${dynamic}")
  list(TRANSFORM needed REPLACE ".*\\[(.+)\\]" "\\1")
  if(NOT needed)
    message(FATAL_ERROR "${deb}'s program needs no library: not the dynamic program")
  endif()
  foreach(library IN LISTS needed)
    if(NOT DEFINED arch_package_${library})
      message(FATAL_ERROR "${deb}'s program needs ${library}, whose Arch package channels.cmake does not know")
    endif()
    list(APPEND depends ${arch_package_${library}})
  endforeach()
  list(REMOVE_DUPLICATES depends)
  list(TRANSFORM depends REPLACE "(.+)" "'\\1'")
  list(JOIN depends " " depends)
endif()

# Homebrew and Arch build from the source archive with CMake, and test.
release_file(${archive})
if(have_${archive})
  file(WRITE ${DIR}/${name}.rb "# Homebrew formula of ${name} ${version}, written by its release command.
class DuplicatesSimple < Formula
  desc \"${summary}\"
  homepage \"${homepage}\"
  url \"${url_${archive}}\"
  sha256 \"${sha256_${archive}}\"
  license \"MIT\"

  depends_on \"cmake\" => :build

  def install
    system \"cmake\", \"-S\", \".\", \"-B\", \"build\", \"-DBUILD_TESTING=OFF\", *std_cmake_args
    system \"cmake\", \"--build\", \"build\"
    system \"cmake\", \"--install\", \"build\"
  end

  test do
    assert_equal \"3 duplicates found.\", shell_output(bin/\"${name}\")
    assert_path_exists man1/\"${name}.1.gz\"
  end
end
")
else()
  list(APPEND left_out "Homebrew (needs the source archive ${archive})")
endif()

# The AUR: the PKGBUILD, and its .SRCINFO as makepkg writes it, which the
# AUR refuses a push without, as SRCINFO. makepkg refuses root: there it runs as nobody.
if(have_${archive} AND depends)
  file(WRITE ${DIR}/PKGBUILD "# Maintainer: ${contact}
# PKGBUILD of ${package} ${version} for the AUR, written by its release command.
pkgname=${package}
pkgver=${version}
pkgrel=1
pkgdesc='${summary}'
arch=('x86_64' 'aarch64' 'i686' 'armv7h')
url='${homepage}'
license=('MIT')
depends=(${depends})
makedepends=('cmake')
source=(\"${url_${archive}}\")
sha256sums=('${sha256_${archive}}')

build() {
  cmake -S \"${name}-$pkgver\" -B build -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \\
    -DCMAKE_INSTALL_DOCDIR:PATH=\"share/doc/$pkgname\"
  cmake --build build
}

check() {
  ctest --test-dir build --no-tests=error --output-on-failure
}

package() {
  DESTDIR=\"$pkgdir\" cmake --install build
  install -Dm644 \"${name}-$pkgver/LICENSE\" \"$pkgdir/usr/share/licenses/$pkgname/LICENSE\"
}
")
  find_program(MAKEPKG makepkg)
  if(NOT MAKEPKG)
    message(FATAL_ERROR "The AUR's .SRCINFO is written by makepkg (makepkg), and there is none on PATH")
  endif()
  # A directory of its own, which nobody can reach whatever the path to DIR.
  execute_process(COMMAND mktemp -d OUTPUT_VARIABLE work OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  file(COPY ${DIR}/PKGBUILD DESTINATION ${work}
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(CHMOD ${work} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
  set(as_user)
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(uid STREQUAL "0")
    set(as_user setpriv --reuid nobody --regid nogroup --clear-groups)
    execute_process(COMMAND chown -R nobody ${work} COMMAND_ERROR_IS_FATAL ANY)
  endif()
  execute_process(COMMAND ${as_user} env HOME=${work} BUILDDIR=${work} ${MAKEPKG} --printsrcinfo
    WORKING_DIRECTORY ${work} OUTPUT_VARIABLE srcinfo ERROR_VARIABLE error RESULT_VARIABLE failed)
  file(REMOVE_RECURSE ${work})
  if(failed OR NOT srcinfo MATCHES "^pkgbase = ")
    message(FATAL_ERROR "makepkg --printsrcinfo failed on the PKGBUILD:\n${error}")
  endif()
  file(WRITE ${DIR}/SRCINFO "${srcinfo}")
else()
  list(APPEND left_out "the AUR (needs the source archive ${archive} and ${deb})")
endif()

if(left_out)
  list(JOIN left_out ", " left_out)
  message(STATUS "Channels left out: ${left_out}")
endif()
