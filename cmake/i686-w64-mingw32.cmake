# 32-bit Windows, cross-built with Debian's mingw-w64 and tested under Wine's
# 32-bit half.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(mingw_triple i686-w64-mingw32)
set(wine_loader wine)
set(wine_package wine32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
