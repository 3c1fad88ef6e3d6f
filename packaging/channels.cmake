# The manifests of the channels through which users install, written from
# the release's very files into the same directory:
#   cmake -D DIR=build/release -D URL=BASE [-D HOMEPAGE=URL] -P packaging/channels.cmake
# BASE is the address of the directory that the files will be downloaded
# from, https:// (or file:// for a trial here); every address below is BASE and a file's name, every hash that
# file's, and the product codes are read from the .msi files themselves.
# - winget: NAME.yaml, NAME.installer.yaml, NAME.locale.en-US.yaml, for
#   winget install --manifest, and for winget's own repository;
# - Scoop: duplicates_simple.json, for a bucket of the project's own;
# - Homebrew: duplicates_simple.rb, for a tap of the project's own, built
#   from the source archive;
# - Arch: PKGBUILD, for the AUR, built from the source archive.
# A channel whose files are not in DIR is left out, and named.

cmake_minimum_required(VERSION 3.25)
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
# The project's page: HOMEPAGE where given, else the repository's where the
# files are a GitHub release's, else the address of the files.
if(DEFINED HOMEPAGE)
  check_release_url(HOMEPAGE "${HOMEPAGE}")
  set(homepage ${HOMEPAGE})
elseif(base MATCHES "^(https://github\\.com/[^/]+/[^/]+)/releases/download/")
  set(homepage ${CMAKE_MATCH_1})
else()
  set(homepage ${base})
endif()
set(name duplicates_simple)
set(winget_id DuplicatesSimple.duplicates_simple)
set(winget_schema 1.28.0)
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
  set(head "# winget manifest of ${name} ${version}, written by its release command\nPackageIdentifier: ${winget_id}\nPackageVersion: ${version}\n")
  set(tail "ManifestVersion: ${winget_schema}\n")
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
  - DisplayName: ${name}
    Publisher: ${vendor}
    DisplayVersion: ${ProductVersion}
    ProductCode: '${ProductCode}'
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
  file(WRITE ${DIR}/${winget_id}.yaml "${head}DefaultLocale: en-US\nManifestType: version\n${tail}")
  file(WRITE ${DIR}/${winget_id}.installer.yaml
    "${head}Commands:\n- ${name}\nInstallers:\n${installers}ManifestType: installer\n${tail}")
  file(WRITE ${DIR}/${winget_id}.locale.en-US.yaml "${head}PackageLocale: en-US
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

# Scoop: each .zip by architecture, and how to follow the next release: its
# address with $version, its hash from that release's SHA256SUMS.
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
  if(homepage MATCHES "^https://github\\.com/")
    set(checkver "\"github\": \"${homepage}\"")
  else()
    set(checkver "\"url\": \"${base}SHA256SUMS\",\n        \"regex\": \"${name}-([\\\\d.]+)\\\\.tar\\\\.gz\"")
  endif()
  file(WRITE ${DIR}/${name}.json "{
    \"version\": \"${version}\",
    \"description\": \"${summary}\",
    \"homepage\": \"${homepage}\",
    \"license\": \"MIT\",
    \"architecture\": {
${now}
    },
    \"bin\": \"bin\\\\${name}.exe\",
    \"checkver\": {
        ${checkver}
    },
    \"autoupdate\": {
        \"architecture\": {
${later}
        },
        \"hash\": {
            \"url\": \"$baseurl/SHA256SUMS\"
        }
    }
}
")
else()
  list(APPEND left_out "Scoop (needs the Windows .zip files)")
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
    assert_equal \"3 duplicates found.\", shell_output(\"#{bin}/${name}\")
    assert_path_exists man1/\"${name}.1.gz\"
  end
end
")
  file(WRITE ${DIR}/PKGBUILD "# PKGBUILD of ${name} ${version} for the AUR, written by its release command.
pkgname=${name}
pkgver=${version}
pkgrel=1
pkgdesc='${summary}'
arch=('x86_64' 'aarch64' 'i686' 'armv7h')
url='${homepage}'
license=('MIT')
makedepends=('cmake')
source=(\"${url_${archive}}\")
sha256sums=('${sha256_${archive}}')

build() {
  cmake -S \"$pkgname-$pkgver\" -B build -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr
  cmake --build build
}

check() {
  ctest --test-dir build --no-tests=error --output-on-failure
}

package() {
  DESTDIR=\"$pkgdir\" cmake --install build
  install -Dm644 \"$pkgname-$pkgver/LICENSE\" \"$pkgdir/usr/share/licenses/$pkgname/LICENSE\"
}
")
else()
  list(APPEND left_out "Homebrew and the AUR (need the source archive ${archive})")
endif()

if(left_out)
  list(JOIN left_out ", " left_out)
  message(STATUS "Channels left out: ${left_out}")
endif()
