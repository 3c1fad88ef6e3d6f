# Cross build for Windows with Debian's mingw-w64 for mingw_triple (POSIX
# threads variant); the programs it builds run here under wine_loader, the
# Wine of that width. Included by the toolchain file of each processor, which
# sets CMAKE_SYSTEM_PROCESSOR, mingw_triple, wine_loader and wine_package.
set(CMAKE_SYSTEM_NAME Windows)

string(REPLACE _ - mingw_package g++-mingw-w64-${mingw_triple})
string(REPLACE -w64-mingw32 -posix mingw_package ${mingw_package})
find_program(mingw_compiler ${mingw_triple}-g++-posix)
if(NOT mingw_compiler)
  message(FATAL_ERROR "No ${mingw_triple}-g++-posix: install Debian's ${mingw_package}")
endif()
set(CMAKE_CXX_COMPILER ${mingw_compiler})
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's Wine loader itself, not the wrapper script, which may print a
# hint. The tests need it; without it they say which package brings it.
set(emulator_package ${wine_package})
find_program(WINE_LOADER NAMES ${wine_loader} HINTS /usr/lib/wine NO_DEFAULT_PATH)
if(WINE_LOADER)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE_LOADER})
endif()

# GCC's own directory, which Debian names by version and threads variant
# (12-posix), holds its C++ headers; Clang, as compiler or as clang-tidy,
# does not find them by itself.
execute_process(COMMAND ${mingw_compiler} -print-libgcc-file-name
  OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(gcc_dir ${libgcc} DIRECTORY)
set(gcc_cxx_headers ${gcc_dir}/include/c++ ${gcc_dir}/include/c++/${mingw_triple} ${gcc_dir}/include/c++/backward)
if(CMAKE_CXX_CLANG_TIDY)
  list(TRANSFORM gcc_cxx_headers PREPEND --extra-arg=-isystem OUTPUT_VARIABLE tidy_headers)
  set(CMAKE_CXX_CLANG_TIDY ${CMAKE_CXX_CLANG_TIDY}
    --extra-arg=--target=${mingw_triple} --extra-arg=-nostdinc++ ${tidy_headers})
endif()
# cppcheck reads the Windows half of the sources, for this width.
if(CMAKE_CXX_CPPCHECK)
  if(mingw_triple MATCHES "^x86_64")
    set(CMAKE_CXX_CPPCHECK ${CMAKE_CXX_CPPCHECK} --platform=win64 -D_WIN32)
  else()
    set(CMAKE_CXX_CPPCHECK ${CMAKE_CXX_CPPCHECK} --platform=win32A -D_WIN32)
  endif()
endif()
