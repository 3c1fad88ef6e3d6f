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
      message(FATAL_ERROR "${deb}'s program needs ${library}, whose Arch package packaging/channels/aur/manifest.cmake does not know")
    endif()
    list(APPEND depends ${arch_package_${library}})
  endforeach()
  list(REMOVE_DUPLICATES depends)
  list(TRANSFORM depends REPLACE "(.+)" "'\\1'")
  list(JOIN depends " " depends)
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
license=('${licence}')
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

