# Linux on 32-bit Arm with hard float (ARMv7, Debian's armhf), cross-built
# with Debian's arm-linux-gnueabihf-g++.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(cross_triple arm-linux-gnueabihf)
set(qemu_cpu arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
