# Linux on 64-bit RISC-V (RV64GC), cross-built with Debian's
# riscv64-linux-gnu-g++.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(cross_triple riscv64-linux-gnu)
set(qemu_cpu riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
