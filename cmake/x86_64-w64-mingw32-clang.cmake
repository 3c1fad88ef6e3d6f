# Cross build for 64-bit Windows as the mingw-w64 one, but compiled by Clang
# and linked by LLD, with Debian's mingw-w64 headers, C runtime and libstdc++
# (POSIX threads variant); the programs it builds run here under Wine.
include(${CMAKE_CURRENT_LIST_DIR}/x86_64-w64-mingw32.cmake)

find_program(clang_compiler clang++)
find_program(lld ld.lld)
if(NOT clang_compiler OR NOT lld)
  message(FATAL_ERROR "No clang++ or ld.lld: install Debian's clang and lld")
endif()
set(CMAKE_CXX_COMPILER ${clang_compiler})
set(CMAKE_CXX_COMPILER_TARGET ${mingw_triple})
set(CMAKE_SYSROOT /usr/${mingw_triple})
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${gcc_cxx_headers})
# This libstdc++ needs winpthreads, which GCC links by itself and Clang does
# not; LLD takes archives in any order.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -L${gcc_dir} -lpthread")
