# Linux on 64-bit little-endian POWER (Debian's ppc64el), cross-built with
# Debian's powerpc64le-linux-gnu-g++.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(cross_triple powerpc64le-linux-gnu)
set(qemu_cpu ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
