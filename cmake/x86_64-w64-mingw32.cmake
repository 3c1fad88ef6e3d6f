# Cross build for 64-bit Windows with Debian's mingw-w64 (POSIX threads variant);
# the programs it builds run here under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's wine64 itself, not the wrapper script, which may print a hint.
find_program(WINE NAMES wine64 wine HINTS /usr/lib/wine)
if(WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE})
endif()

# GCC's own directory, which Debian names by version and threads variant
# (12-posix), holds its C++ headers; Clang, as compiler or as clang-tidy,
# does not find them by itself.
execute_process(COMMAND x86_64-w64-mingw32-g++-posix -print-libgcc-file-name
  OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(gcc_dir ${libgcc} DIRECTORY)
set(gcc_cxx_headers ${gcc_dir}/include/c++ ${gcc_dir}/include/c++/x86_64-w64-mingw32 ${gcc_dir}/include/c++/backward)
if(CMAKE_CXX_CLANG_TIDY)
  list(TRANSFORM gcc_cxx_headers PREPEND --extra-arg=-isystem OUTPUT_VARIABLE tidy_headers)
  set(CMAKE_CXX_CLANG_TIDY ${CMAKE_CXX_CLANG_TIDY}
    --extra-arg=--target=x86_64-w64-mingw32 --extra-arg=-nostdinc++ ${tidy_headers})
endif()
