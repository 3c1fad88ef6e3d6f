# Linux on 32-bit x86 (i686), cross-built with Debian's i686-linux-gnu-g++.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(cross_triple i686-linux-gnu)
set(qemu_cpu i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
