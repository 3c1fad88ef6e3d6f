# Linux on 32-bit Arm with soft-float calls (ARMv5TE, Debian's armel),
# cross-built with Debian's arm-linux-gnueabi-g++.
set(CMAKE_SYSTEM_PROCESSOR armv5tel)
set(cross_triple arm-linux-gnueabi)
set(qemu_cpu arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
