# 64-bit Windows, cross-built with Debian's mingw-w64 and tested under Wine.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingw_triple x86_64-w64-mingw32)
set(wine_loader wine64)
set(wine_package wine64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
