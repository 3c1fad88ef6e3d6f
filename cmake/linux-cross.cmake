# Cross build for Linux with Debian's cross compiler for cross_triple; the
# programs it builds run here under QEMU's user-mode emulator for qemu_cpu,
# with the cross C library as their root. Included by the toolchain file of
# each processor, which sets CMAKE_SYSTEM_PROCESSOR as `uname -m` names it,
# cross_triple and qemu_cpu.
set(CMAKE_SYSTEM_NAME Linux)
set(cross_root /usr/${cross_triple})

find_program(cross_compiler ${cross_triple}-g++)
if(NOT cross_compiler)
  message(FATAL_ERROR "No ${cross_triple}-g++: install Debian's g++-${cross_triple}")
endif()
set(CMAKE_CXX_COMPILER ${cross_compiler})
set(CMAKE_FIND_ROOT_PATH ${cross_root})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The tests need the emulator; without it they say which package brings it.
set(emulator_package qemu-user)
find_program(QEMU qemu-${qemu_cpu})
if(QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU} -L ${cross_root})
endif()
