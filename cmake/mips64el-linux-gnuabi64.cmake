# Linux on 64-bit little-endian MIPS (Debian's mips64el), cross-built with
# Debian's mips64el-linux-gnuabi64-g++.
set(CMAKE_SYSTEM_PROCESSOR mips64el)
set(cross_triple mips64el-linux-gnuabi64)
set(qemu_cpu mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
